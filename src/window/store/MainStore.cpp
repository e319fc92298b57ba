// Opening and closing the store; the controls that follow the registers.
#include "app/OperationLog.h"
#include "app/Prompt.h"
#include "store/Database.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreOpen.h"
#include "store/StoreRecovery.h"
#include "store/StoreTexts.h"
#include "window/RegisterGrid.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Widgets.h"
#include "window/Windows.h"
#include "window/events/EventGrid.h"
#include "window/rounds/RoundsPage.h"

#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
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
    window::sizeNumberColumn(grid, reg);
    // A filled register always has a current row: the first one until the user picks another.
    if (any && !grid->selectionModel()->hasSelection())
        window::selectRegisterRow(grid, 0);
}

// "dd.mm.yyyy" as a date: characters 7-10 the year, 4-5 the month, 1-2 the day.
QDate storedDate(const QString& text) {
    bool y = false, m = false, d = false;
    const QDate date(text.mid(6, 4).toInt(&y), text.mid(3, 2).toInt(&m), text.mid(0, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

} // namespace

namespace {

QString storePath(const TFMain& w, bool mainStore) {
    return mainStore ? store::mainStorePath(w.S.ExeDir) : store::otherStorePath(w.S.StoragePath);
}

// What opening, or trying again, found: the boxes for what went wrong, and the controls.
void takeOutcome(TFMain& w, const store::OpenOutcome& o, const QString& path) {
    if (o.openFailed || o.createFailed)
        w.prompt.error(o.error, ui::text(store::texts::StoreCaption));
    if (o.marks.prepareFailed)
        w.prompt.error(ui::text(store::texts::MarksReadFailed),
                       ui::text(store::texts::DatabaseCaption));
    if (o.erd.prepareFailed)
        w.prompt.error(ui::text(store::texts::ErdReadFailed),
                       ui::text(store::texts::DatabaseCaption));
    if (o.readFailed()) // the file is damaged: say so rather than show an empty store
        w.prompt.error(ui::text(store::texts::StoreUnreadable)
                           .arg(QDir::toNativeSeparators(path),
                                o.marks.readFailed ? o.marks.error : o.erd.error),
                       ui::text(store::texts::StoreCaption));
    w.S.Db = o.db;
    if (!w.S.Db)
        w.S.MainStoreOpen = w.S.OtherStoreOpen = false;
    w.storeRecovery().take(o);

    const bool anyOpen = w.S.MainStoreOpen || w.S.OtherStoreOpen;
    w.BGetSelect->setEnabled(anyOpen);
    for (QToolButton* b : {w.BDelEvents, w.BToArchive, w.BFromArchive})
        b->setEnabled(w.S.MainStoreOpen);
    applyRegisterState(w.ASGMarks, *w.MarksRegister, w.S.MainStoreOpen,
                       {w.BDelMark, w.BPrnMark, w.BExptMark});
    applyRegisterState(w.ASGERD, *w.ErdRegister, w.S.MainStoreOpen,
                       {w.BDelERD, w.BPrnERD, w.BExptERD});
    // A store held locked would hold up every query of the information for its whole wait.
    if (w.S.Db && o.lack == store::StoreLack::Registers)
        w.S.Db->setBusyTimeout(0);
    w.InfoDB(path);
    if (w.S.Db)
        w.S.Db->setBusyTimeout(store::Database::BusyTimeoutMs);

    const QString last = w.LLastDate->text();
    if (!last.contains(QStringLiteral("Ошибка"))) {
        const QDate date = storedDate(last);
        if (date.isValid()) {
            w.RBSelectPeriod->setChecked(true);
            // A date before the picker's earliest one leaves its previous date.
            if (date >= w.DTP1->minimumDate() && date <= w.DTP1->maximumDate())
                w.DTP1->setDate(date);
            w.RBSelectPeriodClick();
        }
    }
}

} // namespace

bool TFMain::OpenBase(bool mainStore) {
    const QString path = storePath(*this, mainStore);
    const store::OpenOutcome o = store::openStore(path, mainStore, *MarksRegister, *ErdRegister);
    S.MainStoreOpen = mainStore && o.db;
    S.OtherStoreOpen = !mainStore && o.db;
    const QString where = QDir::toNativeSeparators(path);
    if (o.lack == store::StoreLack::Registers)
        prompt.warning(ui::text(store::texts::StoreBusy).arg(where, o.lackError),
                       ui::text(store::texts::StoreCaption));
    else if (o.lack == store::StoreLack::Writing)
        prompt.warning(ui::text(store::texts::StoreNotWritable).arg(where),
                       ui::text(store::texts::StoreCaption));
    takeOutcome(*this, o, path);
    roundsPage_->storeChanged();
    centralFollow();
    return S.Db != nullptr;
}

bool TFMain::retryStore(int busyWaitMs) {
    const QString path = storePath(*this, S.MainStoreOpen);
    const store::StoreLack before = recovery_->lack();
    const std::optional<store::OpenOutcome> o =
        recovery_->retry(S.Db, path, *MarksRegister, *ErdRegister, busyWaitMs);
    if (o && before == store::StoreLack::Registers && o->lack != store::StoreLack::Registers) {
        takeOutcome(*this, *o, path); // the registers were read: show the store anew
        roundsPage_->storeChanged();
    }
    centralFollow();
    return recovery_->lack() == store::StoreLack::None;
}

bool TFMain::storeWritable(OperationLog& log, const QString& title) {
    if (retryStore(store::Database::BusyTimeoutMs))
        return true;
    log.title(title);
    log.errorLine(logtext::StoreFailed + recovery_->cause());
    log.finalLine(logtext::Interrupted);
    return false;
}

void TFMain::closeBase() {
    centralFollow(false); // the sender lets go of the store before it is closed
    if (S.Db && !S.Db->readOnly())
        S.Db->exec("VACUUM;"); // the result does not matter
    S.Db.reset();
    recovery_->closed();
    S.MainStoreOpen = false;
    S.OtherStoreOpen = false;
    roundsPage_->storeChanged();
}

void TFMain::ClearGrid() {
    MarksRegister->clear();
    ErdRegister->clear();
    window::clearEventGrid(ASGEvents);
    EventsTable.reset();
    BPrnSelect->setEnabled(false);
    BExptSelect->setEnabled(false);
    CBSelectERD->clear();
    CBSelectERD->setCurrentIndex(-1);
}

store::OperationContext TFMain::operationContext(OperationLog& log) {
    static NoProgress none;
    Progress& progress = FWait ? static_cast<Progress&>(*FWait) : none;
    return {{S.Db.get(), S.MainStoreOpen, recovery_->lack() != store::StoreLack::Registers,
             recovery_->cause(), S.DbResult},
            *ErdRegister,
            *MarksRegister,
            log,
            progress,
            outside_.now,
            S.ClockEpoch};
}

void TFMain::registerChanged(store::Register* reg, int change, int row) {
    const bool marks = reg == MarksRegister;
    QTableView* grid = marks ? ASGMarks : ASGERD;
    if (marks)
        applyRegisterState(grid, *reg, S.MainStoreOpen, {BDelMark, BPrnMark, BExptMark});
    else
        applyRegisterState(grid, *reg, S.MainStoreOpen, {BDelERD, BPrnERD, BExptERD});
    window::fitRegisterRows(grid, *reg);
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
