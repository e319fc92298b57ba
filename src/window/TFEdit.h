#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kordan {

// Edits the description of one register row. Callers set L1/L2 to the column titles with
// a colon, E1 to the row's key and E2 to its value, call prepare(), and store E2 only when
// exec() returns Accepted. "Сохранить" stays disabled until E2 changes.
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
};

} // namespace kordan
