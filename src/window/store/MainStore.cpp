// Opening and closing the store; the controls that follow the registers.
#include "app/Prompt.h"
#include "store/Database.h"
#include "store/Register.h"
#include "store/RegisterUpdate.h"
#include "store/StoreOpen.h"
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/rounds/RoundsPage.h"
#include "window/Widgets.h"
#include "window/store/EventGrid.h"
#include "window/store/RegisterGrid.h"

#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace kordan {

namespace {

// The ERD list in Russian alphabetical order, letter case ignored, whatever the machine's
// locale: one comparison for sorting and for placing a new ERD.
QCollator& listOrder() {
    static QCollator c = [] {
        QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }();
    return c;
}

// The register's delete, print and save buttons, and its number column.
void applyRegisterState(QTableView* grid, const store::Register& reg, bool mainStoreOpen,
                        std::initializer_list<QToolButton*> deletePrintSave) {
    const bool any = !reg.empty();
    for (QToolButton* b : deletePrintSave)
        b->setEnabled(any);
    (*deletePrintSave.begin())->setEnabled(any && mainStoreOpen);
    store::sizeNumberColumn(grid, reg);
    // A filled register always has a current row: the first one until the user picks another.
    if (any && !grid->selectionModel()->hasSelection())
        store::selectRegisterRow(grid, 0);
}

// "dd.mm.yyyy" as a date: characters 7-10 the year, 4-5 the month, 1-2 the day.
QDate storedDate(const QString& text) {
    bool y = false, m = false, d = false;
    const QDate date(text.mid(6, 4).toInt(&y), text.mid(3, 2).toInt(&m), text.mid(0, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

} // namespace

bool TFMain::OpenBase(bool mainStore) {
    const QString path =
        mainStore ? store::mainStorePath(S.ExeDir) : store::otherStorePath(S.StoragePath);
    store::OpenOutcome o = store::openStore(path, mainStore, *MarksRegister, *ErdRegister);
    S.MainStoreOpen = false;
    S.OtherStoreOpen = false;
    S.Db = o.db;
    if (o.openFailed || o.createFailed)
        prompt.error(o.error, ui::text(store::texts::StoreCaption));
    if (o.marks.prepareFailed)
        prompt.error(ui::text(store::texts::MarksReadFailed),
                     ui::text(store::texts::DatabaseCaption));
    if (o.erd.prepareFailed)
        prompt.error(ui::text(store::texts::ErdReadFailed),
                     ui::text(store::texts::DatabaseCaption));
    if (o.readFailed()) // the file is damaged: say so rather than show an empty store
        prompt.error(ui::text(store::texts::StoreUnreadable)
                         .arg(QDir::toNativeSeparators(path),
                              o.marks.readFailed ? o.marks.error : o.erd.error),
                     ui::text(store::texts::StoreCaption));
    const bool result = S.Db != nullptr;
    if (result)
        (mainStore ? S.MainStoreOpen : S.OtherStoreOpen) = true;

    const bool anyOpen = S.MainStoreOpen || S.OtherStoreOpen;
    BGetSelect->setEnabled(anyOpen);
    for (QToolButton* b : {BDelEvents, BToArchive, BFromArchive})
        b->setEnabled(S.MainStoreOpen);
    applyRegisterState(ASGMarks, *MarksRegister, S.MainStoreOpen, {BDelMark, BPrnMark, BExptMark});
    applyRegisterState(ASGERD, *ErdRegister, S.MainStoreOpen, {BDelERD, BPrnERD, BExptERD});
    InfoDB(path);

    const QString last = LLastDate->text();
    if (!last.contains(QStringLiteral("Ошибка"))) {
        const QDate date = storedDate(last);
        if (date.isValid()) {
            RBSelectPeriod->setChecked(true);
            // A date before the picker's earliest one leaves its previous date.
            if (date >= DTP1->minimumDate() && date <= DTP1->maximumDate())
                DTP1->setDate(date);
            RBSelectPeriodClick();
        }
    }
    roundsPage_->storeChanged();
    return result;
}

void TFMain::CloseBase() {
    if (S.Db && !S.Db->readOnly())
        S.Db->exec("VACUUM;"); // the result does not matter
    S.Db.reset();
    S.MainStoreOpen = false;
    S.OtherStoreOpen = false;
    roundsPage_->storeChanged();
}

void TFMain::ClearGrid() {
    MarksRegister->clear();
    ErdRegister->clear();
    store::clearEventGrid(ASGEvents);
    EventsTable.reset();
    BPrnSelect->setEnabled(false);
    BExptSelect->setEnabled(false);
    CBSelectERD->clear();
    CBSelectERD->setCurrentIndex(-1);
}

store::RegisterUpdateResult TFMain::UpdateRegister(store::RegisterKind kind,
                                                   const QStringList& candidates) {
    store::Register& reg = kind == store::RegisterKind::Marks ? *MarksRegister : *ErdRegister;
    if (!S.Db || !S.MainStoreOpen) {
        store::RegisterUpdateResult r;
        r.found = int(candidates.size());
        r.errors = int(std::count_if(candidates.begin(), candidates.end(),
                                     [&reg](const QString& c) { return reg.find(c) < 0; }));
        return r;
    }
    const store::RegisterUpdateResult r = store::updateRegister(*S.Db, reg, candidates);
    S.DbResult = r.lastResult;
    return r;
}

void TFMain::registerChanged(store::Register* reg, int change, int row) {
    const bool marks = reg == MarksRegister;
    QTableView* grid = marks ? ASGMarks : ASGERD;
    if (marks)
        applyRegisterState(grid, *reg, S.MainStoreOpen, {BDelMark, BPrnMark, BExptMark});
    else
        applyRegisterState(grid, *reg, S.MainStoreOpen, {BDelERD, BPrnERD, BExptERD});
    store::fitRegisterRows(grid, *reg);
    if (marks)
        return;
    if (store::Register::Change(change) != store::Register::Change::Added) {
        fillErdList();
        return;
    }
    // A new ERD joins the list in its alphabetical place; the selection stays.
    const QString label = reg->label(row);
    int pos = 0;
    for (int hi = CBSelectERD->count(); pos < hi;) {
        const int mid = (pos + hi) / 2;
        if (listOrder().compare(CBSelectERD->itemText(mid), label) <= 0)
            pos = mid + 1;
        else
            hi = mid;
    }
    CBSelectERD->insertItem(pos, label);
}

void TFMain::fillErdList() {
    QStringList labels;
    labels.reserve(ErdRegister->size());
    for (int i = 0; i < ErdRegister->size(); ++i)
        labels.push_back(ErdRegister->label(i));
    std::stable_sort(labels.begin(), labels.end(), [](const QString& a, const QString& b) {
        return listOrder().compare(a, b) < 0;
    });
    CBSelectERD->clear();
    CBSelectERD->addItems(labels);
    CBSelectERD->setCurrentIndex(-1);
}

} // namespace kordan
