// The events tab's controls and their places.
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/events/EventGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

// Builds the events page: each control is made, named and placed, then wired to the main window's
// handlers. The starting states set here (all ERDs, the last three days, marks by number, the
// combo and both date pickers off, all three buttons off) are the states the handlers in
// MainEventsTab.cpp assume, since those only switch enabling when a choice changes.
void TFMain::buildEventsPage() {
    TSEvents = addPage("TSEvents", ui::text("События"));
    QWidget* p = TSEvents;

    GBERD = ui::groupBox(p, "GBERD", ui::text("ПРС"));
    RBSelectERDAll = ui::radioButton(GBERD, "RBSelectERDAll", ui::text("Все"));
    RBSelectERDAll->setChecked(true);
    RBSelectERDOne = ui::radioButton(GBERD, "RBSelectERDOne", ui::text("Выбрать:"));
    CBSelectERD = new QComboBox(GBERD);
    ui::name(CBSelectERD, "CBSelectERD");
    CBSelectERD->setEditable(false);
    // Off while "all" is checked; CheckParamsForSelect reads the combo's index only while
    // RBSelectERDOne is checked, and RBSelectERDOneClick turns the combo on.
    CBSelectERD->setEnabled(false);
    CBSelectERD->setMinimumWidth(140);
    auto* erdBox = new QGridLayout(GBERD);
    // The "all" button spans both columns; the second row holds the "choose" button with the combo
    // beside it.
    erdBox->addWidget(RBSelectERDAll, 0, 0, 1, 2);
    erdBox->addWidget(RBSelectERDOne, 1, 0);
    erdBox->addWidget(CBSelectERD, 1, 1);

    GBDate = ui::groupBox(p, "GBDate", ui::text("Дата"));
    RBSelect3Days = ui::radioButton(GBDate, "RBSelect3Days", ui::text("Последние 3 дня"));
    RBSelect3Days->setChecked(true);
    RBSelectPeriod = ui::radioButton(GBDate, "RBSelectPeriod", ui::text("Период:"));
    DTP1 = ui::datePicker(GBDate, "DTP1");
    LDateDash = ui::label(GBDate, "LDateDash", ui::text("–"));
    DTP2 = ui::datePicker(GBDate, "DTP2", ui::EarliestDate.addDays(1));
    // Both pickers stay off while the three-day choice is checked; RBSelectPeriodClick turns them
    // on and RBSelect3DaysClick off again.
    DTP1->setEnabled(false);
    DTP2->setEnabled(false);
    auto* dateBox = new QGridLayout(GBDate);
    // The three-day button spans all four columns of the period row below it: button, first date,
    // dash, second date.
    dateBox->addWidget(RBSelect3Days, 0, 0, 1, 4);
    dateBox->addWidget(RBSelectPeriod, 1, 0);
    dateBox->addWidget(DTP1, 1, 1);
    dateBox->addWidget(LDateDash, 1, 2);
    dateBox->addWidget(DTP2, 1, 3);

    GBMarksGroupBy = ui::groupBox(p, "GBMarksGroupBy", ui::text("Сортировка меток"));
    RBGroupByNumber = ui::radioButton(GBMarksGroupBy, "RBGroupByNumber", ui::text("По номеру"));
    RBGroupByNumber->setChecked(true);
    RBGroupByLocation =
        ui::radioButton(GBMarksGroupBy, "RBGroupByLocation", ui::text("По месту крепления"));
    auto* groupBox = new QVBoxLayout(GBMarksGroupBy);
    groupBox->addWidget(RBGroupByNumber);
    groupBox->addWidget(RBGroupByLocation);

    BGetSelect = ui::pictureButton(p, "BGetSelect", ui::text("Выполнить"), "system-run",
                                   ui::text("Выполнить запрос с заданными параметрами и вывести "
                                            "на экран"));
    BPrnSelect = ui::pictureButton(p, "BPrnSelect", ui::text("Печатать..."), "document-print",
                                   ui::text("Напечатать таблицу с результатами запроса"));
    BExptSelect =
        ui::pictureButton(p, "BExptSelect", ui::text("Сохранить как..."), "document-save-as",
                          ui::text("Сохранить таблицу с результатами запроса во "
                                   "внешнем файле"));
    // All three start off: the run button waits for CheckParamsForSelect, which needs an open
    // store, and BGetSelectClick turns print and export on only when its table has events.
    for (QToolButton* b : {BGetSelect, BPrnSelect, BExptSelect})
        b->setEnabled(false);

    // Declared as a QTableWidget but built as an EventGrid; BGetSelectClick relies on this when it
    // casts the grid back with qobject_cast to clear and fill it.
    ASGEvents = new window::EventGrid(p);
    ui::name(ASGEvents, "ASGEvents");

    ui::name(ASGEvents, "ASGEvents", TSEvents->accessibleName());
    // The combo and the pickers have no labels of their own, so each takes its accessible name
    // from the radio button that governs it, and DTP2 from the word set between the dates.
    CBSelectERD->setAccessibleName(RBSelectERDOne->text());
    DTP1->setAccessibleName(RBSelectPeriod->text());
    DTP2->setAccessibleName(ui::text("по"));

    // The choices above the grid, the buttons and the order of marks beside it: the page
    // fits the smallest window in any desktop font.
    auto* top = new QHBoxLayout;
    top->addWidget(GBERD);
    top->addWidget(GBDate);
    top->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    // Stretch 1 gives the grid all the spare height below the choices.
    left->addWidget(ASGEvents, 1);
    auto* right = new QVBoxLayout;
    for (QToolButton* b : {BGetSelect, BPrnSelect, BExptSelect})
        right->addWidget(b, 0, Qt::AlignRight);
    right->addWidget(GBMarksGroupBy);
    right->addStretch(1);
    auto* page = new QHBoxLayout(p);
    page->setContentsMargins(8, 8, 8, 8);
    // The left column takes all spare width; the right column keeps its natural width.
    page->addLayout(left, 1);
    page->addLayout(right);

    // Every radio, combo and date change reaches a handler that recomputes the run button; the
    // print and export buttons are connected in connectReports.
    ui::onChecked(RBSelectERDAll, this, &TFMain::RBSelectERDAllClick);
    ui::onChecked(RBSelectERDOne, this, &TFMain::RBSelectERDOneClick);
    ui::onChecked(RBSelect3Days, this, &TFMain::RBSelect3DaysClick);
    ui::onChecked(RBSelectPeriod, this, &TFMain::RBSelectPeriodClick);
    connect(CBSelectERD, &QComboBox::currentIndexChanged, this, &TFMain::CBSelectERDChange);
    connect(DTP1, &QDateEdit::dateChanged, this, &TFMain::DTP1Change);
    connect(DTP2, &QDateEdit::dateChanged, this, &TFMain::DTP2Change);
    connect(BGetSelect, &QToolButton::clicked, this, &TFMain::BGetSelectClick);
}

} // namespace kordan
