// The store's pages of the main window: marks, ERDs, events and administration.
#include "store/Register.h"
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/store/EventGrid.h"
#include "window/store/RegisterGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

namespace {

// Lowest date any picker on these pages accepts; the second events picker starts one day later, at
// 2 January 2005.
const QDate EarliestDate(2005, 1, 1);

// Builds a day.month.year date editor with a calendar popup. Its minimum date is earliest, so
// QDateEdit refuses any date before it; callers that pass nothing get EarliestDate.
QDateEdit* datePicker(QWidget* parent, const char* name, const QDate& earliest = EarliestDate) {
    auto* d = new QDateEdit(parent);
    ui::name(d, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd.MM.yyyy");
    d->setMinimumDate(earliest);
    return d;
}

// A register page: the grid with its search bar on the left, the buttons on the right.
QVBoxLayout* registerPage(QWidget* page, QTableView* grid, store::SearchBar* search) {
    // The grid gets stretch 1, so it takes all the height the search bar leaves. The QHBoxLayout
    // constructed on page becomes the page's layout and owns the two columns added to it. The
    // button column is returned empty, and the caller fills it and adds its stretch.
    auto* left = new QVBoxLayout;
    left->addWidget(grid, 1);
    left->addWidget(search);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->addLayout(left, 1);
    row->addLayout(buttons);
    return buttons;
}

// QRadioButton::toggled fires on the button being unchecked as well as on the one being checked;
// testing on means that a switch between two buttons of a group runs only the newly checked
// button's handler. Using w as context ends the connection when w is destroyed.
void onChecked(QRadioButton* b, TFMain* w, void (TFMain::*handler)()) {
    QObject::connect(b, &QRadioButton::toggled, w, [w, handler](bool on) {
        if (on)
            (w->*handler)();
    });
}

} // namespace

// The Register is created first because both the grid and the search bar are built over it. All
// five buttons start disabled.
void TFMain::buildMarksPage() {
    TSMarks = addPage("TSMarks", ui::text("Электронные метки"));
    MarksRegister = new store::Register(store::RegisterKind::Marks, this);
    ASGMarks = store::registerGrid(TSMarks, "ASGMarks", MarksRegister);
    ASGMarksSearch = new store::SearchBar(TSMarks, "ASGMarksSearch", ASGMarks, MarksRegister);
    BAddMark = ui::pictureButton(TSMarks, "BAddMark", ui::text("Добавить"), "list-add",
                                 ui::text("Добавить подключенную метку в список меток в "
                                          "хранилище данных"));
    BGoToMark = ui::pictureButton(TSMarks, "BGoToMark", ui::text("Перейти"), "go-jump",
                                  ui::text("Перейти к метке в списке меток в хранилище данных"));
    BDelMark = ui::pictureButton(TSMarks, "BDelMark", ui::text("Удалить"), "edit-delete",
                                 ui::text("Удалить метку/метки из хранилища"));
    BPrnMark = ui::pictureButton(TSMarks, "BPrnMark", ui::text("Печатать..."), "document-print",
                                 ui::text("Напечатать список меток"));
    BExptMark =
        ui::pictureButton(TSMarks, "BExptMark", ui::text("Сохранить как..."), "document-save-as",
                          ui::text("Сохранить список меток во внешнем файле"));
    QVBoxLayout* buttons = registerPage(TSMarks, ASGMarks, ASGMarksSearch);
    // Buttons stack top to bottom in this order; the stretch added after them keeps them at the
    // top of the column.
    for (QToolButton* b : {BAddMark, BGoToMark, BDelMark, BPrnMark, BExptMark}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    // The handler gets the model row plus one, so a double click on model row 0 arrives as row 1,
    // together with the model column.
    connect(ASGMarks, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { ASGMarksDblClickCell(i.row() + 1, i.column()); });
    connect(BAddMark, &QToolButton::clicked, this, &TFMain::BAddMarkClick);
    connect(BGoToMark, &QToolButton::clicked, this, &TFMain::BGoToMarkClick);
    // The clicked button is passed along, so the same BDelMarkClick serves the ERD page's delete
    // button too.
    connect(BDelMark, &QToolButton::clicked, this, [this] { BDelMarkClick(BDelMark); });
    // Register::Change is passed on as a plain int, together with the register it came from and
    // the row.
    connect(MarksRegister, &store::Register::changed, this,
            [this](store::Register::Change c, int row) {
                registerChanged(MarksRegister, int(c), row);
            });
    // fitRegisterRows sets each row's height from its text, so the heights are redone whenever the
    // register's layout changes.
    connect(MarksRegister, &store::Register::layoutChanged, this,
            [this] { store::fitRegisterRows(ASGMarks, *MarksRegister); });
    store::onResize(ASGMarks, [this] { ASGMarksResize(); });
}

// Same shape as the marks page, over an Erd register, with three disabled buttons and no add or
// go-to buttons.
void TFMain::buildErdPage() {
    TSERD = addPage("TSERD", ui::text("ПРС"));
    ErdRegister = new store::Register(store::RegisterKind::Erd, this);
    ASGERD = store::registerGrid(TSERD, "ASGERD", ErdRegister);
    ASGERDSearch = new store::SearchBar(TSERD, "ASGERDSearch", ASGERD, ErdRegister);
    BDelERD = ui::pictureButton(TSERD, "BDelERD", ui::text("Удалить"), "edit-delete",
                                ui::text("Удалить ПРС из хранилища"));
    BPrnERD = ui::pictureButton(TSERD, "BPrnERD", ui::text("Печатать..."), "document-print",
                                ui::text("Напечатать список ПРС"));
    BExptERD =
        ui::pictureButton(TSERD, "BExptERD", ui::text("Сохранить как..."), "document-save-as",
                          ui::text("Сохранить список ПРС во внешнем файле"));
    QVBoxLayout* buttons = registerPage(TSERD, ASGERD, ASGERDSearch);
    for (QToolButton* b : {BDelERD, BPrnERD, BExptERD}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    connect(ASGERD, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { ASGERDDblClickCell(i.row() + 1, i.column()); });
    // Shares BDelMarkClick with the marks page, told apart by the button it is given.
    connect(BDelERD, &QToolButton::clicked, this, [this] { BDelMarkClick(BDelERD); });
    connect(
        ErdRegister, &store::Register::changed, this,
        [this](store::Register::Change c, int row) { registerChanged(ErdRegister, int(c), row); });
    connect(ErdRegister, &store::Register::layoutChanged, this,
            [this] { store::fitRegisterRows(ASGERD, *ErdRegister); });
    store::onResize(ASGERD, [this] { ASGERDResize(); });
}

// The handlers are connected only at the end, so the setChecked and setEnabled calls made while
// building set the starting state without running any handler.
void TFMain::buildEventsPage() {
    TSEvents = addPage("TSEvents", ui::text("События"));
    QWidget* p = TSEvents;

    GBERD = ui::groupBox(p, "GBERD", ui::text("ПРС"));
    RBSelectERDAll = ui::radioButton(GBERD, "RBSelectERDAll", ui::text("Все"));
    // "All" starts checked, which is why the ERD combo below it starts disabled.
    RBSelectERDAll->setChecked(true);
    RBSelectERDOne = ui::radioButton(GBERD, "RBSelectERDOne", ui::text("Выбрать:"));
    CBSelectERD = new QComboBox(GBERD);
    ui::name(CBSelectERD, "CBSelectERD");
    CBSelectERD->setEditable(false);
    CBSelectERD->setEnabled(false);
    CBSelectERD->setMinimumWidth(140);
    // Row 0 holds "All" across both columns; row 1 holds the "Choose" button with the combo beside
    // it.
    auto* erdBox = new QGridLayout(GBERD);
    erdBox->addWidget(RBSelectERDAll, 0, 0, 1, 2);
    erdBox->addWidget(RBSelectERDOne, 1, 0);
    erdBox->addWidget(CBSelectERD, 1, 1);

    GBDate = ui::groupBox(p, "GBDate", ui::text("Дата"));
    RBSelect3Days = ui::radioButton(GBDate, "RBSelect3Days", ui::text("Последние 3 дня"));
    RBSelect3Days->setChecked(true);
    RBSelectPeriod = ui::radioButton(GBDate, "RBSelectPeriod", ui::text("Период:"));
    DTP1 = datePicker(GBDate, "DTP1");
    LDateDash = ui::label(GBDate, "LDateDash", ui::text("–"));
    // Gets its own minimum one day after DTP1's. Both pickers start disabled to match the checked
    // "last 3 days" choice.
    DTP2 = datePicker(GBDate, "DTP2", EarliestDate.addDays(1));
    DTP1->setEnabled(false);
    DTP2->setEnabled(false);
    auto* dateBox = new QGridLayout(GBDate);
    // The "last 3 days" button spans all four columns of the period row under it: button, first
    // date, dash, second date.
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
    // All three query buttons start disabled.
    for (QToolButton* b : {BGetSelect, BPrnSelect, BExptSelect})
        b->setEnabled(false);

    ASGEvents = new store::EventGrid(p);
    ui::name(ASGEvents, "ASGEvents");

    // Names the grid again, this time also passing the page's accessible name.
    ui::name(ASGEvents, "ASGEvents", TSEvents->accessibleName());
    // The combo and the pickers have no label of their own, so their accessible names come from
    // the radio button beside them, with "по" for the second date.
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
    left->addWidget(ASGEvents, 1);
    auto* right = new QVBoxLayout;
    for (QToolButton* b : {BGetSelect, BPrnSelect, BExptSelect})
        right->addWidget(b, 0, Qt::AlignRight);
    right->addWidget(GBMarksGroupBy);
    right->addStretch(1);
    // The left column gets stretch 1, so the events grid takes the spare width and height, and the
    // right column keeps its natural width.
    auto* page = new QHBoxLayout(p);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(left, 1);
    page->addLayout(right);

    onChecked(RBSelectERDAll, this, &TFMain::RBSelectERDAllClick);
    onChecked(RBSelectERDOne, this, &TFMain::RBSelectERDOneClick);
    onChecked(RBSelect3Days, this, &TFMain::RBSelect3DaysClick);
    onChecked(RBSelectPeriod, this, &TFMain::RBSelectPeriodClick);
    // Each combo or date change goes to its own TFMain handler, like the radio buttons above.
    connect(CBSelectERD, &QComboBox::currentIndexChanged, this, &TFMain::CBSelectERDChange);
    connect(DTP1, &QDateEdit::dateChanged, this, &TFMain::DTP1Change);
    connect(DTP2, &QDateEdit::dateChanged, this, &TFMain::DTP2Change);
    connect(BGetSelect, &QToolButton::clicked, this, &TFMain::BGetSelectClick);
}

// As on the events page, every initial checked or disabled state is set before the handlers are
// connected at the end.
void TFMain::buildAdminPage() {
    TSAdminDB = addPage("TSAdminDB", ui::text("Администрирование БД"));
    QWidget* p = TSAdminDB;

    GBPathDB = ui::groupBox(p, "GBPathDB", ui::text("Хранилище данных"));
    RBDefPathDB = ui::radioButton(GBPathDB, "RBDefPathDB", ui::text("Основное (по умолчанию)"));
    RBDefPathDB->setChecked(true);
    RBSetPathDB = ui::radioButton(GBPathDB, "RBSetPathDB", ui::text("Другое (только для чтения)"));
    Label6 = ui::label(GBPathDB, "Label6", ui::text("Папка:"));
    LPathDB = ui::label(GBPathDB, "LPathDB", {}, true);
    BSetPathDB = ui::pictureButton(GBPathDB, "BSetPathDB", ui::text("Выбрать..."), "folder-open",
                                   ui::text("Выбрать папку хранилища данных"));
    BSetPathDB->setEnabled(false);
    auto* pathBox = new QGridLayout(GBPathDB);
    pathBox->addWidget(RBDefPathDB, 0, 0, 1, 2);
    pathBox->addWidget(RBSetPathDB, 1, 0, 1, 2);
    pathBox->addWidget(Label6, 2, 0);
    pathBox->addWidget(LPathDB, 2, 1);
    // The folder button spans rows 0 to 2 in column 2, pinned top-right. The stretch on column 1
    // gives the path label all the spare width.
    pathBox->addWidget(BSetPathDB, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignTop);
    pathBox->setColumnStretch(1, 1);

    // A folder picker in Qt's own dialog that shows only folders and is opened read-only.
    FldrDlg = new QFileDialog(this, ui::text("Выберите папку хранилища данных"));
    FldrDlg->setObjectName("FldrDlg");
    FldrDlg->setFileMode(QFileDialog::Directory);
    FldrDlg->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
                        QFileDialog::ReadOnly);

    GBInfoDB = ui::groupBox(p, "GBInfoDB", ui::text("Информация "));
    Label9 = ui::label(GBInfoDB, "Label9", ui::text("Размер файла БД:"));
    LSizeDB = ui::label(GBInfoDB, "LSizeDB", {}, true);
    Label10 = ui::label(GBInfoDB, "Label10", ui::text("Первая дата события в хранилище:"));
    LFirstDate = ui::label(GBInfoDB, "LFirstDate", {}, true);
    Label11 = ui::label(GBInfoDB, "Label11", ui::text("Последняя дата события в хранилище:"));
    LLastDate = ui::label(GBInfoDB, "LLastDate", {}, true);
    auto* infoBox = new QGridLayout(GBInfoDB);
    infoBox->addWidget(Label9, 0, 0);
    infoBox->addWidget(LSizeDB, 0, 1);
    infoBox->addWidget(Label10, 1, 0);
    infoBox->addWidget(LFirstDate, 1, 1);
    infoBox->addWidget(Label11, 2, 0);
    infoBox->addWidget(LLastDate, 2, 1);
    infoBox->setColumnStretch(1, 1);
    // The three captions wrap, so a narrow box stacks the long texts instead of widening.
    for (QLabel* l : {Label9, Label10, Label11})
        l->setWordWrap(true);

    GBDelEvents = ui::groupBox(p, "GBDelEvents", ui::text("Удаление событий из хранилища"));
    RBDelEventsAll =
        ui::radioButton(GBDelEvents, "RBDelEventsAll", ui::text("Удалить все события"));
    RBDelEventsAll->setChecked(true);
    RBDelEventsDate = ui::radioButton(GBDelEvents, "RBDelEventsDate",
                                      ui::text("Удалить события по датам включительно:"));
    Label12 = ui::label(GBDelEvents, "Label12", ui::text("с:"));
    DTP3 = datePicker(GBDelEvents, "DTP3");
    Label13 = ui::label(GBDelEvents, "Label13", ui::text("по:"));
    DTP4 = datePicker(GBDelEvents, "DTP4");
    DTP3->setEnabled(false);
    DTP4->setEnabled(false);
    BDelEvents = ui::pictureButton(GBDelEvents, "BDelEvents", ui::text("Удалить"), "edit-delete",
                                   ui::text("Удалить события из хранилища"));
    BDelEvents->setEnabled(false);
    auto* delBox = new QGridLayout(GBDelEvents);
    // Both radio buttons span five columns. The delete button sits in row 3 across six columns,
    // aligned right, and column 4's stretch keeps the date fields packed to the left.
    delBox->addWidget(RBDelEventsAll, 0, 0, 1, 5);
    delBox->addWidget(RBDelEventsDate, 1, 0, 1, 5);
    delBox->addWidget(Label12, 2, 0);
    delBox->addWidget(DTP3, 2, 1);
    delBox->addWidget(Label13, 2, 2);
    delBox->addWidget(DTP4, 2, 3);
    delBox->addWidget(BDelEvents, 3, 0, 1, 6, Qt::AlignRight);
    // The buddies let the "с:" and "по:" labels hand keyboard focus to the picker beside them.
    Label12->setBuddy(DTP3);
    Label13->setBuddy(DTP4);
    delBox->setColumnStretch(4, 1);

    GBArchive = ui::groupBox(p, "GBArchive", ui::text("Работа с архивом"));
    Label14 = ui::label(GBArchive, "Label14",
                        ui::text("Выгрузить события в архив по датам включительно:"));
    Label15 = ui::label(GBArchive, "Label15", ui::text("с:"));
    DTP5 = datePicker(GBArchive, "DTP5");
    Label16 = ui::label(GBArchive, "Label16", ui::text("по:"));
    DTP6 = datePicker(GBArchive, "DTP6");
    BToArchive = ui::pictureButton(GBArchive, "BToArchive", ui::text("Выгрузить"), "go-up",
                                   ui::text("Выгрузить события из хранилища в архивный файл"));
    BFromArchive = ui::pictureButton(GBArchive, "BFromArchive", ui::text("Загрузить..."), "go-down",
                                     ui::text("Загрузить события из архивного файла в хранилище"));
    BToArchive->setEnabled(false);
    BFromArchive->setEnabled(false);
    auto* archiveBox = new QGridLayout(GBArchive);
    archiveBox->addWidget(Label14, 0, 0, 1, 5);
    archiveBox->addWidget(Label15, 1, 0);
    archiveBox->addWidget(DTP5, 1, 1);
    archiveBox->addWidget(Label16, 1, 2);
    archiveBox->addWidget(DTP6, 1, 3);
    auto* archiveButtons = new QHBoxLayout;
    archiveButtons->addStretch(1);
    archiveButtons->addWidget(BToArchive);
    archiveButtons->addWidget(BFromArchive);
    // The archive buttons go in a row of their own under the dates, pushed right by a leading
    // stretch.
    archiveBox->addLayout(archiveButtons, 2, 0, 1, 5);
    archiveBox->setColumnStretch(4, 1);
    Label14->setWordWrap(true);
    Label15->setBuddy(DTP5);
    Label16->setBuddy(DTP6);

    // Opens only a file that already exists, in Qt's own dialog, with the default suffix dbs.
    OpnDlg = new QFileDialog(this, ui::text(store::texts::OpenArchiveTitle));
    OpnDlg->setObjectName("OpnDlg");
    OpnDlg->setAcceptMode(QFileDialog::AcceptOpen);
    OpnDlg->setFileMode(QFileDialog::ExistingFile);
    OpnDlg->setNameFilter(ui::text(store::texts::OpenArchiveFilter));
    OpnDlg->setDefaultSuffix("dbs");
    OpnDlg->setOptions(QFileDialog::DontUseNativeDialog);

    // A two-by-two grid of equal columns. The stretch on empty row 2 keeps the four boxes at the
    // top of the page.
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(GBPathDB, 0, 0);
    grid->addWidget(GBInfoDB, 0, 1);
    grid->addWidget(GBDelEvents, 1, 0);
    grid->addWidget(GBArchive, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    onChecked(RBDefPathDB, this, &TFMain::RBDefPathDBClick);
    onChecked(RBSetPathDB, this, &TFMain::RBSetPathDBClick);
    connect(BSetPathDB, &QToolButton::clicked, this, &TFMain::BSetPathDBClick);
    onChecked(RBDelEventsAll, this, &TFMain::RBDelEventsAllClick);
    onChecked(RBDelEventsDate, this, &TFMain::RBDelEventsDateClick);
    connect(DTP3, &QDateEdit::dateChanged, this, &TFMain::DTP3Change);
    connect(DTP4, &QDateEdit::dateChanged, this, &TFMain::DTP4Change);
    connect(BDelEvents, &QToolButton::clicked, this, &TFMain::BDelEventsClick);
    connect(DTP5, &QDateEdit::dateChanged, this, &TFMain::DTP5Change);
    connect(DTP6, &QDateEdit::dateChanged, this, &TFMain::DTP5Change);
    connect(BToArchive, &QToolButton::clicked, this, &TFMain::BToArchiveClick);
    connect(BFromArchive, &QToolButton::clicked, this, &TFMain::BFromArchiveClick);
}

} // namespace kordan
