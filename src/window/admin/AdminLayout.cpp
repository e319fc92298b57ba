// The store administration tab's controls and their places.
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace kordan {

// Builds the administration tab from top to bottom. It creates the four groups and the two
// reusable file dialogs, places the groups in a two-by-two grid, and connects the handlers last.
// Because the connections come last, the setChecked calls made while building emit their toggles
// before any handler is attached, so nothing opens or enables during construction.
void TFMain::buildAdminPage() {
    TSAdminDB = addPage("TSAdminDB", ui::text("Администрирование БД"));
    QWidget* p = TSAdminDB;

    GBPathDB = ui::groupBox(p, "GBPathDB", ui::text("Хранилище данных"));
    RBDefPathDB = ui::radioButton(GBPathDB, "RBDefPathDB", ui::text("Основное (по умолчанию)"));
    // The main store is the starting choice, so the folder button below starts disabled;
    // RBSetPathDBClick enables it and RBDefPathDBClick disables it again.
    RBDefPathDB->setChecked(true);
    RBSetPathDB = ui::radioButton(GBPathDB, "RBSetPathDB", ui::text("Другое (только для чтения)"));
    Label6 = ui::label(GBPathDB, "Label6", ui::text("Папка:"));
    // Starts empty; InfoDB and BSetPathDBClick fill it with the folder of the store in use.
    LPathDB = ui::label(GBPathDB, "LPathDB", {}, true);
    BSetPathDB = ui::pictureButton(GBPathDB, "BSetPathDB", ui::text("Выбрать..."), "folder-open",
                                   ui::text("Выбрать папку хранилища данных"));
    BSetPathDB->setEnabled(false);
    auto* pathBox = new QGridLayout(GBPathDB);
    pathBox->addWidget(RBDefPathDB, 0, 0, 1, 2);
    pathBox->addWidget(RBSetPathDB, 1, 0, 1, 2);
    pathBox->addWidget(Label6, 2, 0);
    pathBox->addWidget(LPathDB, 2, 1);
    // The folder button spans rows 0 to 2 in column 2 and sits at the top right, while the stretch
    // on column 1 gives the remaining width to the path label.
    pathBox->addWidget(BSetPathDB, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignTop);
    pathBox->setColumnStretch(1, 1);

    // Created once and reused by every BSetPathDBClick. Directory mode with ShowDirsOnly makes the
    // dialog return a folder rather than a file.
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
    // Only the caption labels wrap here; whether the value labels wrap is left to ui::label.
    for (QLabel* l : {Label9, Label10, Label11})
        l->setWordWrap(true);

    GBDelEvents = ui::groupBox(p, "GBDelEvents", ui::text("Удаление событий из хранилища"));
    RBDelEventsAll =
        ui::radioButton(GBDelEvents, "RBDelEventsAll", ui::text("Удалить все события"));
    RBDelEventsAll->setChecked(true);
    RBDelEventsDate = ui::radioButton(GBDelEvents, "RBDelEventsDate",
                                      ui::text("Удалить события по датам включительно:"));
    Label12 = ui::label(GBDelEvents, "Label12", ui::text("с:"));
    DTP3 = ui::datePicker(GBDelEvents, "DTP3");
    Label13 = ui::label(GBDelEvents, "Label13", ui::text("по:"));
    DTP4 = ui::datePicker(GBDelEvents, "DTP4");
    // "Delete all events" is the starting choice, so the date range is not editable until
    // RBDelEventsDateClick enables it.
    DTP3->setEnabled(false);
    DTP4->setEnabled(false);
    BDelEvents = ui::pictureButton(GBDelEvents, "BDelEvents", ui::text("Удалить"), "edit-delete",
                                   ui::text("Удалить события из хранилища"));
    // Stays disabled until CheckParamsForDelete passes, which first needs the main store open.
    BDelEvents->setEnabled(false);
    auto* delBox = new QGridLayout(GBDelEvents);
    // Column 4 is left empty and carries the stretch set below, so the date pickers keep their
    // natural width and stay to the left; the radio buttons span it to reach the full width.
    delBox->addWidget(RBDelEventsAll, 0, 0, 1, 5);
    delBox->addWidget(RBDelEventsDate, 1, 0, 1, 5);
    delBox->addWidget(Label12, 2, 0);
    delBox->addWidget(DTP3, 2, 1);
    delBox->addWidget(Label13, 2, 2);
    delBox->addWidget(DTP4, 2, 3);
    delBox->addWidget(BDelEvents, 3, 0, 1, 6, Qt::AlignRight);
    // Associates each short caption with the picker it introduces.
    Label12->setBuddy(DTP3);
    Label13->setBuddy(DTP4);
    delBox->setColumnStretch(4, 1);

    GBArchive = ui::groupBox(p, "GBArchive", ui::text("Работа с архивом"));
    Label14 = ui::label(GBArchive, "Label14",
                        ui::text("Выгрузить события в архив по датам включительно:"));
    Label15 = ui::label(GBArchive, "Label15", ui::text("с:"));
    DTP5 = ui::datePicker(GBArchive, "DTP5");
    Label16 = ui::label(GBArchive, "Label16", ui::text("по:"));
    DTP6 = ui::datePicker(GBArchive, "DTP6");
    BToArchive = ui::pictureButton(GBArchive, "BToArchive", ui::text("Выгрузить"), "go-up",
                                   ui::text("Выгрузить события из хранилища в архивный файл"));
    BFromArchive = ui::pictureButton(GBArchive, "BFromArchive", ui::text("Загрузить..."), "go-down",
                                     ui::text("Загрузить события из архивного файла в хранилище"));
    // Both archive buttons start disabled; DTP5Change enables them only while the main store is
    // open and the range runs forward.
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
    archiveBox->addLayout(archiveButtons, 2, 0, 1, 5);
    archiveBox->setColumnStretch(4, 1);
    Label14->setWordWrap(true);
    Label15->setBuddy(DTP5);
    Label16->setBuddy(DTP6);

    // Reused by BFromArchiveClick, which resets its folder and name field before each use;
    // ExistingFile mode accepts only a file that already exists.
    OpnDlg = new QFileDialog(this, ui::text(store::texts::OpenArchiveTitle));
    OpnDlg->setObjectName("OpnDlg");
    OpnDlg->setAcceptMode(QFileDialog::AcceptOpen);
    OpnDlg->setFileMode(QFileDialog::ExistingFile);
    OpnDlg->setNameFilter(ui::text(store::texts::OpenArchiveFilter));
    OpnDlg->setDefaultSuffix("dbs");
    OpnDlg->setOptions(QFileDialog::DontUseNativeDialog);

    // The main grid of the page: row 0 holds the path and info groups, row 1 the delete and
    // archive groups, and both columns get equal width.
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(GBPathDB, 0, 0);
    grid->addWidget(GBInfoDB, 0, 1);
    grid->addWidget(GBDelEvents, 1, 0);
    grid->addWidget(GBArchive, 1, 1);
    // The empty row 2 takes all the spare height, so the groups stay at the top; CentralLink later
    // moves this stretch below its own row.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    ui::onChecked(RBDefPathDB, this, &TFMain::RBDefPathDBClick);
    ui::onChecked(RBSetPathDB, this, &TFMain::RBSetPathDBClick);
    connect(BSetPathDB, &QToolButton::clicked, this, &TFMain::BSetPathDBClick);
    ui::onChecked(RBDelEventsAll, this, &TFMain::RBDelEventsAllClick);
    ui::onChecked(RBDelEventsDate, this, &TFMain::RBDelEventsDateClick);
    connect(DTP3, &QDateEdit::dateChanged, this, &TFMain::DTP3Change);
    connect(DTP4, &QDateEdit::dateChanged, this, &TFMain::DTP4Change);
    connect(BDelEvents, &QToolButton::clicked, this, &TFMain::BDelEventsClick);
    connect(DTP5, &QDateEdit::dateChanged, this, &TFMain::DTP5Change);
    // Both ends of the archive range go to the same handler because one check covers the pair; the
    // delete range has one handler per picker, and both of those call CheckParamsForDelete.
    connect(DTP6, &QDateEdit::dateChanged, this, &TFMain::DTP5Change);
    connect(BToArchive, &QToolButton::clicked, this, &TFMain::BToArchiveClick);
    connect(BFromArchive, &QToolButton::clicked, this, &TFMain::BFromArchiveClick);
}

} // namespace kordan
