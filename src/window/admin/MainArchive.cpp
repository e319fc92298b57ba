// The archive group of the administration page: unloading a date range into an archive
// file and loading an archive file back.
#include "app/OperationLog.h"
#include "app/Prompt.h"
#include "dsd/DsdImageFile.h"
#include "store/Archive.h"
#include "store/Database.h"
#include "store/OperationContext.h"
#include "store/StoreOpen.h"
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <optional>

namespace kordan {

namespace {

// A message box's text, already translated, with a caption that is still a key for ui::text.
struct Box {
    QString text;
    const char* caption;
};

// Turns the step at which an archive operation stopped into a message and a caption. Create shows
// the library's error text as it is; PartlyIn fills in the event count and then the archived
// count. AlreadyIn, LoadCopy and None fall through to the generic load failure; BFromArchiveClick
// handles AlreadyIn itself before calling this.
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
    case Step::OtherColumns:
        return {ui::text(t::LoadOtherColumns), t::ErrorCaption};
    case Step::PartlyIn:
        return {ui::text(t::LoadPartlyIn).arg(r.events).arg(r.archived), t::ErrorCaption};
    case Step::Journal:
        return {ui::text(t::JournalRefused).arg(r.error), t::ErrorCaption};
    case Step::LoadAttach:
        return {ui::text(t::LoadFailed), t::AttachCaption};
    case Step::AlreadyIn:
    case Step::LoadCopy:
    case Step::None:
        break;
    }
    return {ui::text(t::LoadFailed), t::ErrorCaption};
}

} // namespace

// Cleans up archive files next to the executable and the dsd-images folder after an interrupted
// run. Each name kept, removed or not tidied is written to the log only, without any message box.
void TFMain::tidyLeftovers() {
    const store::ArchiveTidyResult archives = store::tidyArchives(S.ExeDir);
    const dsd::ImageTidyResult images =
        dsd::tidyImageFolder(QDir(S.ExeDir).filePath(QStringLiteral("dsd-images")));
    for (const QString& name : archives.kept + images.kept)
        qInfo("kept under its name after an interrupted run: %s", qUtf8Printable(name));
    for (const QString& name : archives.removed + images.removed)
        qInfo("removed, left by an interrupted run: %s", qUtf8Printable(name));
    for (const QString& name : archives.failed + images.failed)
        qWarning("could not tidy after an interrupted run: %s", qUtf8Printable(name));
}

// Serves both archive pickers. Loading does not use the dates, yet it is gated by the same check,
// so both buttons switch together; for example, 5 May to 4 May disables both.
void TFMain::DTP5Change() {
    const QDate first = DTP5->date();
    const QDate last = DTP6->date();
    const bool on = S.MainStoreOpen && first.isValid() && last.isValid() && first <= last;
    BToArchive->setEnabled(on);
    BFromArchive->setEnabled(on);
}

void TFMain::BToArchiveClick() {
    // A reversed range returns silently, while a single day is allowed.
    if (!S.Db || !S.MainStoreOpen || DTP6->date() < DTP5->date())
        return;
    NoLog none;
    store::OperationContext c = operationContext(none);
    std::optional<ui::WaitCursor> wait(std::in_place); // a year of events takes seconds
    const store::ArchiveResult r = store::unloadEvents(c, S.ExeDir, DTP5->date(), DTP6->date());
    // The cursor is reset before any message box, so no box appears under the wait cursor.
    wait.reset();
    S.DbResult = r.code;
    if (!r.ok()) {
        const Box box = failureBox(r);
        prompt.error(box.text, ui::text(box.caption));
        return;
    }
    prompt.information(ui::text(store::texts::Unloaded), ui::text(store::texts::MessageCaption));
    InfoDB(store::mainStorePath(S.ExeDir));
}

void TFMain::BFromArchiveClick() {
    if (!S.Db || !S.MainStoreOpen)
        return;
    // Each time, the dialog starts in the executable's folder with an empty file name.
    OpnDlg->setDirectory(S.ExeDir);
    // The name of the last file chosen is not offered again (selectFile ignores "").
    if (auto* name = OpnDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    const QString path = outside_.execFileDialog(OpnDlg);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    NoLog none;
    store::OperationContext c = operationContext(none);
    std::optional<ui::WaitCursor> wait(std::in_place); // a year of events takes seconds
    const store::ArchiveResult r =
        store::loadEvents(c, path, store::mainStorePath(S.ExeDir), outside_.removeArchive);
    wait.reset();
    S.DbResult = r.code;
    namespace t = store::texts;
    const QString message = ui::text(t::MessageCaption);
    // An archive that is already in the store is reported as information, not as an error.
    if (r.failed == store::ArchiveStep::AlreadyIn) {
        prompt.information(ui::text(t::LoadAlreadyIn), message);
        return;
    }
    if (!r.ok()) {
        const Box box = failureBox(r);
        prompt.error(box.text, ui::text(box.caption));
        return;
    }
    // The store has gained events, so the central sender is woken.
    centralWake();
    const QString shown = QDir::toNativeSeparators(path);
    // A leftover archive file outranks a read-only one; only when neither applies is the plain
    // success message shown.
    if (r.archiveLeft)
        prompt.warning(ui::text(t::LoadedArchiveLeft).arg(shown), message);
    else if (r.readOnly)
        prompt.information(ui::text(t::LoadedReadOnly).arg(shown), message);
    else
        prompt.information(ui::text(t::Loaded), message);
    InfoDB(store::mainStorePath(S.ExeDir));
}

} // namespace kordan
