// The administration page: which store is open, its facts, deleting events.
#include "app/Prompt.h"
#include "store/Database.h"
#include "store/StoreAdmin.h"
#include "store/StoreOpen.h"
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace kordan {

namespace {} // namespace

// Switches back to the main store. Both open flags are cleared before OpenBase(true), so no store
// counts as open until OpenBase succeeds, and a message appears only on success.
void TFMain::RBDefPathDBClick() {
    BSetPathDB->setEnabled(false);
    ClearGrid();
    S.Db.reset(); // closed without compacting
    S.MainStoreOpen = false;
    S.OtherStoreOpen = false;
    if (OpenBase(true))
        prompt.information(ui::text(store::texts::MainStoreConnected),
                           ui::text(store::texts::StoreCaption));
}

void TFMain::RBSetPathDBClick() {
    BSetPathDB->setEnabled(true);
    // With no other folder remembered yet, the folder dialog is shown instead; choosing a folder
    // there does the closing and opening, and cancelling leaves the current store as it is.
    if (S.StoragePath.isEmpty()) {
        BSetPathDBClick();
        return;
    }
    ClearGrid();
    closeBase();
    if (OpenBase(false))
        prompt.information(ui::text(store::texts::OtherStoreConnected),
                           ui::text(store::texts::StoreCaption));
}

void TFMain::BSetPathDBClick() {
    // A cancelled dialog, or one with no selection, returns before anything is closed, so the
    // store already open stays in use.
    if (FldrDlg->exec() != QDialog::Accepted || FldrDlg->selectedFiles().isEmpty())
        return;
    const QString folder = FldrDlg->selectedFiles().constFirst();
    LPathDB->setText(folder);
    S.StoragePath = folder;
    ClearGrid();
    closeBase();
    if (OpenBase(false))
        prompt.information(ui::text(store::texts::OtherStoreConnected),
                           ui::text(store::texts::StoreCaption));
}

void TFMain::InfoDB(const QString& path) {
    // "Папка:" names the folder of the store these facts are about: the main store's own
    // folder, or the other one; the other folder stays remembered for choosing it again.
    const QString mainPath = store::mainStorePath(S.ExeDir);
    // QFileInfo equality compares the two locations rather than their spelling, so a path written
    // differently for the same main store file still shows the main folder.
    LPathDB->setText(QFileInfo(path) == QFileInfo(mainPath)
                         ? QDir::toNativeSeparators(QFileInfo(mainPath).absolutePath())
                         : S.StoragePath);
    const QString failed = ui::text(store::texts::QueryFailed);
    const QFileInfo file(path);
    // When the path is not an existing file, the failure text is shown instead of a size.
    LSizeDB->setText(file.isFile() ? store::sizeText(file.size()) : failed);
    if (!S.Db) {
        LFirstDate->setText(failed);
        LLastDate->setText(failed);
        return;
    }
    // eventDate with false gives the earliest event date and with true the latest; an empty result
    // shows the failure text.
    LFirstDate->setText(store::eventDate(*S.Db, false).value_or(failed));
    LLastDate->setText(store::eventDate(*S.Db, true).value_or(failed));
}

// Deleting is allowed only in the main store. "All" needs nothing more; "by dates" needs a valid
// range that includes both ends. For example, from 10 March to 9 March fails, while 9 March to 9
// March passes and covers one day.
bool TFMain::CheckParamsForDelete() {
    if (!S.MainStoreOpen)
        return false;
    if (!RBDelEventsDate->isChecked())
        return true;
    const QDate from = DTP3->date();
    const QDate to = DTP4->date();
    return from.isValid() && to.isValid() && from <= to;
}

void TFMain::RBDelEventsAllClick() {
    DTP3->setEnabled(false);
    DTP4->setEnabled(false);
    BDelEvents->setEnabled(CheckParamsForDelete());
}

void TFMain::RBDelEventsDateClick() {
    DTP3->setEnabled(true);
    DTP4->setEnabled(true);
    BDelEvents->setEnabled(CheckParamsForDelete());
}

void TFMain::DTP3Change() {
    BDelEvents->setEnabled(CheckParamsForDelete());
}

void TFMain::DTP4Change() {
    BDelEvents->setEnabled(CheckParamsForDelete());
}

void TFMain::BDelEventsClick() {
    // The button state may be stale, so the same checks are made again before anything is deleted.
    if (!S.Db || !CheckParamsForDelete())
        return;
    const bool byDates = RBDelEventsDate->isChecked();
    if (!prompt.question(ui::text(byDates ? store::texts::DeleteSomeEventsQuestion
                                          : store::texts::DeleteAllEventsQuestion),
                         ui::text(store::texts::ConfirmCaption)))
        return;
    // An empty range asks deleteEvents to remove every event; otherwise the pair holds the
    // inclusive first and last dates.
    std::optional<std::pair<QDate, QDate>> range;
    if (byDates)
        range = std::pair(DTP3->date(), DTP4->date());
    const store::StoreResult r = store::deleteEvents(*S.Db, range);
    // The result code is recorded whether the delete succeeded or failed.
    S.DbResult = r.code;
    if (!r.ok()) {
        prompt.error(ui::text(store::texts::EventsDeleteFailed),
                     ui::text(store::texts::EventsDeleteFailedCaption));
        return;
    }
    prompt.information(ui::text(store::texts::EventsDeleted),
                       ui::text(store::texts::MessageCaption));
    // Refreshes the size and dates shown, since the delete changed the main store.
    InfoDB(store::mainStorePath(S.ExeDir));
}

} // namespace kordan
