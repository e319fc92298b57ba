#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kordan {

// Edits the description of one register row. Callers set L1/L2 to the column titles with
// a colon, E1 to the row's key and E2 to its value, call prepare(), and store E2 only when
// exec() returns Accepted. "Сохранить" stays disabled until E2 changes; Enter in the window
// presses it. A caller that stores the text itself sets Save: the window closes only when
// it returns true, and otherwise stays open with the text for the user to change.
class TFEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFEdit(QWidget* parent = nullptr);

    void E2Change();
    // Places the fields after the titles and disables the save button; the next change of
    // E2 enables it.
    void prepare();

    QLabel* L1;
    QLabel* L2;
    QLineEdit* E1;
    QLineEdit* E2;
    QToolButton* NxBApply;
    QToolButton* NxBCancel;
    std::function<bool(const QString&)> Save;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void saveClick();
};

} // namespace kordan
