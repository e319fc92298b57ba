#pragma once

// The window that edits one route: its name, its marks in walking order chosen from the
// register of marks, the order rule, the days, the shift, the interval and the allowed ERDs.
// "Сохранить" hands the route to Save; the window closes only when Save returns no problem,
// and otherwise shows the problem in a box and keeps what was typed.
#include "store/RouteStore.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QPushButton;

namespace kordan {
class Prompt;
namespace store {
class Register;
}
} // namespace kordan

namespace kordan::window {

class RouteDialog : public QDialog {
    Q_OBJECT
public:
    RouteDialog(const store::Register& marks, const store::Register& erds, Prompt& prompt,
                QWidget* parent = nullptr);

    // Shows route in the fields (a new route: an empty one with id 0).
    void setRoute(const store::Route& route);
    // The route as the fields hold it.
    store::Route route() const;

    // Checks and stores the route: a problem for the user, or empty when it was saved.
    std::function<QString(const store::Route&)> Save;

protected:
    // Enter saves, as in the register's edit window.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void saveClick();
    void addMarks();
    void removeMarks();
    void moveMark(int by);
    void daysChanged();
    QListWidgetItem* markItem(const QString& number) const;

    const store::Register& marksRegister_;
    Prompt& prompt_;
    qint64 id_ = 0;

    QLineEdit* name_;
    QListWidget* registerMarks_;
    QListWidget* routeMarks_;
    QPushButton* markAdd_;
    QPushButton* markRemove_;
    QPushButton* markUp_;
    QPushButton* markDown_;
    QCheckBox* ordered_;
    QRadioButton* everyDay_;
    QRadioButton* chosenDays_;
    QCheckBox* weekdays_[7];
    QLineEdit* shiftStart_;
    QLineEdit* shiftEnd_;
    QSpinBox* interval_;
    QListWidget* erds_;
    QToolButton* save_;
    QToolButton* cancel_;
};

} // namespace kordan::window
