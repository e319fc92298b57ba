/*
 * Builds and runs the modal route editor. The constructor lists every register mark, sorted by its
 * shown label, beside the route's own ordered mark list; the add, remove, up and down buttons move
 * marks between and within these lists. Every list item keeps its number in NumberRole, so the
 * shown label never feeds back into data. setRoute copies a Route into the widgets and route()
 * reads the widgets back, carrying id_ through unchanged. Saving, from the button or from Enter,
 * passes route() to the Save callback and closes only when the callback returns an empty problem.
 */
#include "window/rounds/RouteDialog.h"

#include "app/Prompt.h"
#include "store/Register.h"
#include "window/Widgets.h"
#include "window/rounds/RoundsTabTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan::window {

namespace {

namespace t = texts;

// Lists show a label, but route(), addMarks and setRoute work from the number kept under this
// role, so two marks with the same text stay distinct.
constexpr int NumberRole = Qt::UserRole;

// Returns MarkNotInRegister when the number is missing, the number alone when the text is empty or
// equals it, and otherwise "text (number)": text "Gate" with number "17" gives "Gate (17)".
QString entryLabel(const store::Register& reg, const QString& number) {
    const int row = reg.find(number);
    if (row < 0)
        return ui::text(t::MarkNotInRegister).arg(number);
    const QString text = reg.at(row).text;
    return text.isEmpty() || text == number ? number : QStringLiteral("%1 (%2)").arg(text, number);
}

QListWidget* list(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QListWidget(parent);
    ui::name(l, name, caption);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    ui::name(b, name, caption);
    b->setAutoDefault(false); // Enter saves the route rather than moving a mark
    return b;
}

QLineEdit* timeEdit(QWidget* parent, const char* name, const QString& caption) {
    auto* e = new QLineEdit(parent);
    ui::name(e, name, caption);
    e->setPlaceholderText(ui::text(t::TimeHint));
    // Five characters fit "hh:mm"; nothing here checks the format, and route() stores the text as
    // typed.
    e->setMaxLength(5);
    e->setFixedWidth(64);
    return e;
}

} // namespace

RouteDialog::RouteDialog(const store::Register& marks, const store::Register& erds, Prompt& prompt,
                         QWidget* parent)
    : QDialog(parent), marksRegister_(marks), prompt_(prompt) {
    setObjectName("FRoute");
    setWindowTitle(ui::text(t::DialogCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* nameLabel = ui::label(this, "LRouteName", ui::text(t::NameLabel));
    name_ = new QLineEdit(this);
    ui::name(name_, "ERouteName", ui::text(t::NameLabel));
    nameLabel->setBuddy(name_);

    auto* registerLabel = ui::label(this, "LRegisterMarks", ui::text(t::RegisterMarks));
    registerMarks_ = list(this, "LBRegisterMarks", ui::text(t::RegisterMarks));
    // Several marks can be selected and added to the route in one step.
    registerMarks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < marks.size(); ++i) {
        auto* item = new QListWidgetItem(entryLabel(marks, marks.at(i).number), registerMarks_);
        item->setData(NumberRole, marks.at(i).number);
    }
    // Sorting uses the shown label, not the number.
    registerMarks_->sortItems();
    auto* routeLabel = ui::label(this, "LRouteMarks", ui::text(t::RouteMarks));
    routeMarks_ = list(this, "LBRouteMarks", ui::text(t::RouteMarks));
    registerLabel->setBuddy(registerMarks_);
    routeLabel->setBuddy(routeMarks_);
    markAdd_ = button(this, "BMarkAdd", ui::text(t::MarkAdd));
    markRemove_ = button(this, "BMarkRemove", ui::text(t::MarkRemove));
    markUp_ = button(this, "BMarkUp", ui::text(t::MarkUp));
    markDown_ = button(this, "BMarkDown", ui::text(t::MarkDown));
    ordered_ = ui::checkBox(this, "CBOrdered", ui::text(t::Ordered), false);

    auto* days = ui::groupBox(this, "GBDays", ui::text(t::DaysBox));
    everyDay_ = ui::radioButton(days, "RBEveryDay", ui::text(t::DaysAll));
    chosenDays_ = ui::radioButton(days, "RBChosenDays", ui::text(t::DaysChosen));
    everyDay_->setChecked(true);
    auto* daysGrid = new QGridLayout(days);
    daysGrid->addWidget(everyDay_, 0, 0, 1, 4);
    daysGrid->addWidget(chosenDays_, 1, 0, 1, 4);
    // Days 0 to 3 fill row 2 and days 4 to 6 fill row 3: d = 5 gives row 2 + 5/4 = 3, column 5 % 4
    // = 1.
    for (int d = 0; d < 7; ++d) {
        const QString caption = ui::text(t::Weekdays[d]);
        weekdays_[d] = new QCheckBox(caption, days);
        // Object names run from CBDay1 to CBDay7, one above the array index.
        ui::name(weekdays_[d], QStringLiteral("CBDay%1").arg(d + 1).toLatin1().constData(),
                 caption);
        daysGrid->addWidget(weekdays_[d], 2 + d / 4, d % 4);
    }

    auto* shift = ui::groupBox(this, "GBShift", ui::text(t::ShiftBox));
    shiftStart_ = timeEdit(shift, "EShiftStart", ui::text(t::ShiftStart));
    shiftEnd_ = timeEdit(shift, "EShiftEnd", ui::text(t::ShiftEnd));
    interval_ = new QSpinBox(shift);
    ui::name(interval_, "SEInterval", ui::text(t::Interval));
    // From 0 to a full day, 24 * 60 = 1440 minutes.
    interval_->setRange(0, 24 * 60);
    auto* shiftGrid = new QGridLayout(shift);
    const std::pair<const char*, QWidget*> shiftRows[] = {
        {t::ShiftStart, shiftStart_}, {t::ShiftEnd, shiftEnd_}, {t::Interval, interval_}};
    int row = 0;
    for (const auto& [caption, field] : shiftRows) {
        auto* l = new QLabel(ui::text(caption), shift);
        l->setBuddy(field);
        shiftGrid->addWidget(l, row, 0);
        shiftGrid->addWidget(field, row++, 1);
    }
    // The stretch below the last row keeps the three fields at the top of the box.
    shiftGrid->setRowStretch(row, 1);

    auto* erdBox = ui::groupBox(this, "GBRouteErds", ui::text(t::ErdBox));
    erds_ = list(erdBox, "LBRouteErds", ui::text(t::ErdBox));
    for (int i = 0; i < erds.size(); ++i) {
        auto* item = new QListWidgetItem(entryLabel(erds, erds.at(i).number), erds_);
        item->setData(NumberRole, erds.at(i).number);
        // Items can be checked but not selected; route() reads only their check state.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(erdBox))->addWidget(erds_);

    save_ = ui::pictureButton(this, "BRouteSave", ui::text(t::Save), "document-save");
    cancel_ = ui::pictureButton(this, "BRouteCancel", ui::text(t::Cancel), "process-stop");

    auto* top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(name_, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {markAdd_, markRemove_, markUp_, markDown_})
        moves->addWidget(b);
    moves->addStretch(1);
    auto* marksGrid = new QGridLayout;
    marksGrid->addWidget(registerLabel, 0, 0);
    marksGrid->addWidget(routeLabel, 0, 2);
    marksGrid->addWidget(registerMarks_, 1, 0);
    marksGrid->addLayout(moves, 1, 1);
    marksGrid->addWidget(routeMarks_, 1, 2);
    marksGrid->addWidget(ordered_, 2, 2);
    auto* settings = new QHBoxLayout;
    settings->addWidget(days);
    settings->addWidget(shift);
    settings->addWidget(erdBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(marksGrid, 1);
    page->addLayout(settings);
    page->addLayout(buttons);
    resize(700, 520);

    connect(markAdd_, &QPushButton::clicked, this, &RouteDialog::addMarks);
    // A double-click also selects the clicked item, so addMarks, which takes the whole selection,
    // includes it.
    connect(registerMarks_, &QListWidget::itemDoubleClicked, this, &RouteDialog::addMarks);
    connect(markRemove_, &QPushButton::clicked, this, &RouteDialog::removeMarks);
    // removeMarks takes the current row, which the double-click has just set.
    connect(routeMarks_, &QListWidget::itemDoubleClicked, this, &RouteDialog::removeMarks);
    connect(markUp_, &QPushButton::clicked, this, [this] { moveMark(-1); });
    connect(markDown_, &QPushButton::clicked, this, [this] { moveMark(1); });
    // toggled fires whether everyDay_ turns on or off, and the two radios share a group, so this
    // one connection covers switching either way.
    connect(everyDay_, &QRadioButton::toggled, this, &RouteDialog::daysChanged);
    connect(save_, &QToolButton::clicked, this, &RouteDialog::saveClick);
    connect(cancel_, &QToolButton::clicked, this, &QDialog::reject);
}

// The item has no list yet; the caller inserts it and the list then owns it.
QListWidgetItem* RouteDialog::markItem(const QString& number) const {
    auto* item = new QListWidgetItem(entryLabel(marksRegister_, number));
    item->setData(NumberRole, number);
    return item;
}

// The route marks are cleared before the refill, so a second call replaces the list instead of
// extending it.
void RouteDialog::setRoute(const store::Route& route) {
    id_ = route.id;
    name_->setText(route.name);
    routeMarks_->clear();
    for (const QString& mark : route.marks)
        routeMarks_->addItem(markItem(mark));
    ordered_->setChecked(route.ordered);
    // Every day is shown as "each day" only when all bits of AllWeekdays are set; then every box
    // is also checked, so switching to chosen days starts from the full week.
    const bool all = (route.weekdays & store::AllWeekdays) == store::AllWeekdays;
    (all ? everyDay_ : chosenDays_)->setChecked(true);
    for (int d = 0; d < 7; ++d)
        weekdays_[d]->setChecked(all || (route.weekdays >> d & 1));
    // Called directly because setChecked on a radio that is already checked emits no toggled, and
    // the constructor never sets the boxes' enabled state.
    daysChanged();
    shiftStart_->setText(route.shiftStart);
    shiftEnd_->setText(route.shiftEnd);
    interval_->setValue(route.intervalMinutes);
    for (int i = 0; i < erds_->count(); ++i) {
        QListWidgetItem* item = erds_->item(i);
        // Only ERDs present in the register can be checked; a number in route.erds that the
        // register lacks has no item and is not returned by route().
        item->setCheckState(route.erds.contains(item->data(NumberRole).toString()) ? Qt::Checked
                                                                                   : Qt::Unchecked);
    }
    name_->setFocus();
}

store::Route RouteDialog::route() const {
    store::Route r;
    r.id = id_;
    r.name = name_->text();
    for (int i = 0; i < routeMarks_->count(); ++i)
        r.marks << routeMarks_->item(i)->data(NumberRole).toString();
    r.ordered = ordered_->isChecked();
    // Starts at 0 and is built up: "each day" gives AllWeekdays whatever the boxes hold, and
    // chosen days with boxes 0 and 4 checked give 1 | 16 = 17; no boxes checked gives 0.
    r.weekdays = 0;
    if (everyDay_->isChecked())
        r.weekdays = store::AllWeekdays;
    else
        for (int d = 0; d < 7; ++d)
            if (weekdays_[d]->isChecked())
                r.weekdays |= 1 << d;
    r.shiftStart = shiftStart_->text();
    r.shiftEnd = shiftEnd_->text();
    r.intervalMinutes = interval_->value();
    // With nothing checked, erds stays empty.
    for (int i = 0; i < erds_->count(); ++i)
        if (erds_->item(i)->checkState() == Qt::Checked)
            r.erds << erds_->item(i)->data(NumberRole).toString();
    return r;
}

void RouteDialog::saveClick() {
    // Without a Save callback the problem is empty, so the dialog accepts without storing
    // anything.
    const QString problem = Save ? Save(route()) : QString();
    if (problem.isEmpty()) {
        accept();
        return;
    }
    // The dialog stays open and every field keeps what was typed, so the user can correct it and
    // save again.
    prompt_.error(problem, ui::text(t::RoutesBoxCaption));
}

void RouteDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // click() emits clicked, so Enter follows the same saveClick path as the button.
        save_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void RouteDialog::addMarks() {
    // Duplicates are skipped by comparing numbers against every route row, so a mark appears in a
    // route at most once.
    for (QListWidgetItem* item : registerMarks_->selectedItems()) {
        const QString number = item->data(NumberRole).toString();
        bool present = false;
        for (int i = 0; i < routeMarks_->count() && !present; ++i)
            present = routeMarks_->item(i)->data(NumberRole).toString() == number;
        if (!present)
            routeMarks_->addItem(markItem(number));
    }
    // The last row becomes current even when nothing was added; with an empty list this is row -1,
    // which leaves no current row.
    routeMarks_->setCurrentRow(routeMarks_->count() - 1);
}

void RouteDialog::removeMarks() {
    const int row = routeMarks_->currentRow();
    if (row < 0)
        return;
    // takeItem hands ownership back to the caller, so the item must be deleted here.
    delete routeMarks_->takeItem(row);
    // The row below takes the removed one's place, or the new last row does; an empty list gives
    // -1.
    routeMarks_->setCurrentRow(qMin(row, routeMarks_->count() - 1));
}

void RouteDialog::moveMark(int by) {
    const int row = routeMarks_->currentRow();
    const int to = row + by;
    // No current row, or a move past either end, does nothing: row 0 with by = -1 gives to = -1
    // and returns.
    if (row < 0 || to < 0 || to >= routeMarks_->count())
        return;
    // After takeItem the later rows shift up by one, and inserting at to still lands where
    // expected: moving row 2 down puts it after the old row 3.
    routeMarks_->insertItem(to, routeMarks_->takeItem(row));
    routeMarks_->setCurrentRow(to);
}

void RouteDialog::daysChanged() {
    // The boxes keep their check state while disabled; route() ignores them as long as "each day"
    // is checked.
    for (QCheckBox* day : weekdays_)
        day->setEnabled(chosenDays_->isChecked());
}

} // namespace kordan::window
