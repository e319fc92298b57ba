// The archive group of the administration page: unloading a date range into an archive
// file and loading an archive file back.
#include "app/Prompt.h"
#include "store/Archive.h"
#include "store/Database.h"
#include "store/StoreOpen.h"
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <optional>

namespace kordan {

namespace {

// caption holds the raw text key; callers pass it through ui::text when the box is shown.
struct Box {
    QString text;
    const char* caption;
};

// The wait cursor while the events move; a year of them takes seconds.
class WaitCursor {
public:
    // Sets the wait cursor on construction and restores it on destruction; copying is deleted so
    // each set has exactly one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Maps the failed step to a message and caption. Create shows the store's own error text; every
// other step shows fixed text. LoadCopy, None and any unlisted value fall through to the generic
// LoadFailed.
Box failureBox(const store::ArchiveResult& r) {
    namespace t = store::texts;
    using Step = store::ArchiveStep;
    switch (r.failed) {
    case Step::Create:
        return {r.error, t::ArchiveCreateFailedCaption};
    case Step::Attach:
        return {ui::text(t::UnloadFailed), t::AttachCaption};
    case Step::CreateTable:
        return {ui::text(t::UnloadFailed), t::CreateTableCaption};
    case Step::Copy:
        return {ui::text(t::UnloadCopyFailed), t::ErrorCaption};
    case Step::Delete:
        return {ui::text(t::UnloadDeleteFailed), t::ErrorCaption};
    case Step::Missing:
        return {ui::text(t::LoadMissing), t::ErrorCaption};
    case Step::MainStore:
        return {ui::text(t::LoadMainStore), t::ErrorCaption};
    case Step::NotArchive:
        return {ui::text(t::LoadNotArchive), t::ErrorCaption};
    case Step::LoadAttach:
        return {ui::text(t::LoadFailed), t::AttachCaption};
    case Step::LoadCopy:
    case Step::None:
        break;
    }
    return {ui::text(t::LoadFailed), t::ErrorCaption};
}

} // namespace

void TFMain::DTP5Change() {
    const QDate first = DTP5->date();
    const QDate last = DTP6->date();
    // Both buttons need the main store open and a valid range; a single day, with first equal to
    // last, is allowed.
    const bool on = S.MainStoreOpen && first.isValid() && last.isValid() && first <= last;
    BToArchive->setEnabled(on);
    BFromArchive->setEnabled(on);
}

void TFMain::BToArchiveClick() {
    // Repeats the button's checks and returns with no message when they fail.
    if (!S.Db || !S.MainStoreOpen || DTP6->date() < DTP5->date())
        return;
    // Held in an optional so the cursor comes back with wait.reset() before a message box appears,
    // not at the end of the function.
    std::optional<WaitCursor> wait(std::in_place);
    const store::ArchiveResult r =
        store::unloadEvents(*S.Db, S.ExeDir, DTP5->date(), DTP6->date(), StoreClock());
    wait.reset();
    // The result code is kept whether the unload succeeded or failed.
    S.DbResult = r.code;
    if (!r.ok()) {
        const Box box = failureBox(r);
        prompt.error(box.text, ui::text(box.caption));
        return;
    }
    prompt.information(ui::text(store::texts::Unloaded), ui::text(store::texts::MessageCaption));
    // After a successful unload the store information is refreshed from the main store path.
    InfoDB(store::mainStorePath(S.ExeDir));
}

void TFMain::BFromArchiveClick() {
    if (!S.Db || !S.MainStoreOpen)
        return;
    // The dialog opens in the program's directory on every call.
    OpnDlg->setDirectory(S.ExeDir);
    // The name of the last file chosen is not offered again (selectFile ignores "").
    if (auto* name = OpnDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    const QString path = ExecFileDialog(OpnDlg);
    if (path.isEmpty())
        return;
    // Events go into the main store; no wait cursor is shown for this direction.
    const store::ArchiveResult r = store::loadEvents(*S.Db, path, store::mainStorePath(S.ExeDir));
    S.DbResult = r.code;
    if (!r.ok()) {
        const Box box = failureBox(r);
        prompt.error(box.text, ui::text(box.caption));
        return;
    }
    prompt.information(ui::text(store::texts::Loaded), ui::text(store::texts::MessageCaption));
    InfoDB(store::mainStorePath(S.ExeDir));
}

} // namespace kordan
