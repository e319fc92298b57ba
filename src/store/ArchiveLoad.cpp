// Loading an archive file back into the main store.
#include "store/Archive.h"
#include "store/ArchiveParts.h"
#include "store/Database.h"
#include "store/OperationContext.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>
#include <unistd.h>

namespace kordan::store {

namespace {

using namespace archive;

const char* const CopyIn = "INSERT INTO main.events(" KORDAN_EVENT_COLUMNS
                           ") SELECT " KORDAN_EVENT_COLUMNS " FROM dbA.events;";
const char* const DeleteIn = "DELETE FROM dbA.events;";
const char* const OtherTables =
    "SELECT count(*) FROM dbA.sqlite_master WHERE type IN ('table','view') AND "
    "name<>'events' AND name NOT LIKE 'sqlite!_%' ESCAPE '!';";
const char* const EventColumns = "SELECT name FROM pragma_table_info('events','dbA');";
// The archive's events, and how many of them the store holds already.
const char* const InStore =
    "SELECT count(*), count(m.event_erd) FROM dbA.events AS a LEFT JOIN main.events AS m ON "
    "m.event_erd=a.event_erd AND m.event_mark=a.event_mark AND m.event_date=a.event_date AND "
    "m.event_time=a.event_time;";

// Whether the archive can be emptied and removed: the file, and its folder (for the journal
// and the removal), can be written, and the library opened it for writing.
bool writable(Database& db, const QString& archive) {
    const QFileInfo info(QFileInfo(archive).absoluteFilePath());
    return sqlite3_db_readonly(db.handle(), "dbA") == 0 &&
           ::access(QFile::encodeName(info.filePath()).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(info.path()).constData(), W_OK) == 0;
}

} // namespace

ArchiveResult loadEvents(OperationContext& c, const QString& archive, const QString& mainStore,
                         const std::function<bool(const QString&)>& remove) {
    Database& db = *c.store.db;
    ArchiveResult r;
    r.path = archive;
    if (!QFileInfo(archive).isFile()) {
        r.failed = ArchiveStep::Missing;
        return r;
    }
    if (sameFile(archive, mainStore)) {
        r.failed = ArchiveStep::MainStore;
        return r;
    }
    Attachment attached(db, QFileInfo(archive).absoluteFilePath());
    if (!attached.attached())
        return failure(ArchiveStep::LoadAttach, db, attached.result(), archive);
    {
        Statement st(db, OtherTables);
        const int rc = st.prepared() ? st.step() : st.prepareResult();
        if (rc != SQLITE_ROW)
            return failure(ArchiveStep::LoadAttach, db, rc, archive);
        if (st.text(0) != QStringLiteral("0")) {
            r.failed = ArchiveStep::NotArchive;
            return r;
        }
    }
    {
        // Columns beyond the four would be lost with the file.
        Statement st(db, EventColumns);
        QSet<QString> columns;
        while (st.prepared() && st.step() == SQLITE_ROW)
            columns << st.text(0).toLower();
        const QSet<QString> four{"event_erd", "event_mark", "event_date", "event_time"};
        if (!columns.isEmpty() && columns != four) {
            r.failed = ArchiveStep::OtherColumns;
            return r;
        }
    }
    {
        Statement st(db, InStore);
        const int rc = st.prepared() ? st.step() : st.prepareResult();
        if (rc != SQLITE_ROW)
            return failure(ArchiveStep::LoadCopy, db, rc, archive);
        r.archived = st.text(0).toLongLong();
        const qint64 inStore = st.text(1).toLongLong();
        if (inStore > 0) {
            r.failed = inStore == r.archived ? ArchiveStep::AlreadyIn : ArchiveStep::PartlyIn;
            r.events = inStore;
            return r;
        }
    }
    r.readOnly = !writable(db, archive);
    // A read-only archive is only read: the store's own transaction is atomic in any mode.
    if (!r.readOnly) {
        const int rc = useRollbackJournals(db, true);
        if (rc != SQLITE_OK)
            return failure(ArchiveStep::Journal, db, rc, archive);
    }
    // The events leave the archive in the transaction that puts them into the store.
    Transaction t(db);
    if (!t.begun())
        return failure(ArchiveStep::LoadCopy, db, t.beginResult(), archive);
    int rc = db.exec(CopyIn);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::LoadCopy, db, rc, archive);
    const qint64 copied = db.changes();
    if (!r.readOnly) {
        rc = db.exec(DeleteIn);
        if (rc != SQLITE_OK)
            return failure(ArchiveStep::LoadCopy, db, rc, archive);
        if (db.changes() != copied)
            return countsDiffer(ArchiveStep::LoadCopy, db, copied, archive);
    }
    rc = t.commit();
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::LoadCopy, db, rc, archive);
    attached.detach();
    r.events = copied;
    if (!r.readOnly) {
        r.archiveLeft = !(remove ? remove(archive) : QFile::remove(archive));
        if (!r.archiveLeft)
            syncFolder(QFileInfo(QFileInfo(archive).absoluteFilePath()).path());
    }
    return r;
}

} // namespace kordan::store
