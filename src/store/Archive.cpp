/*
 * Moves a date range of events from the main SQLite store into a new archive file, and recovers
 * from moves cut short. unloadEvents reserves a unique name with an empty placeholder and a
 * ".part" beside it, then attaches the ".part" as dbA and puts both schemas in rollback journal
 * mode. It creates the events table, copies and deletes the range in one transaction, and renames
 * the ".part" over the placeholder. MadeFiles removes the reserved files on every early return
 * until keep() is called. tidyArchives, run at start-up, removes leftover ".part" files without
 * events along with their placeholder, and renames those holding events to an archive name.
 */
#include "store/Archive.h"

#include "store/ArchiveParts.h"
#include "store/Database.h"
#include "store/OperationContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kordan::store {

namespace archive {

// The error text is taken from the connection, so this must run before anything else is executed
// on db.
ArchiveResult failure(ArchiveStep step, Database& db, int code, const QString& path) {
    ArchiveResult r;
    r.failed = step;
    r.code = code;
    r.error = db.errorText();
    r.path = path;
    return r;
}

// SQLITE_INTERNAL marks a count mismatch rather than a library failure. The error text is replaced
// by both counts.
ArchiveResult countsDiffer(ArchiveStep step, Database& db, qint64 copied, const QString& path) {
    ArchiveResult r = failure(step, db, SQLITE_INTERNAL, path);
    r.error = QStringLiteral("%1 copied, %2 deleted").arg(copied).arg(db.changes());
    return r;
}

// result_ ends as SQLITE_OK only when the ATTACH step completed. Otherwise it holds the prepare or
// step code, and attached_ stays false.
Attachment::Attachment(Database& db, const QString& path) : db_(db) {
    Statement st(db, "ATTACH DATABASE ?1 AS dbA;");
    result_ = st.prepareResult();
    if (st.prepared()) {
        st.bindPath(1, path);
        result_ = st.step();
        attached_ = result_ == SQLITE_DONE;
        if (attached_)
            result_ = SQLITE_OK;
    }
}

// attached_ stays true if DETACH fails, so a later call tries again.
void Attachment::detach() {
    if (attached_ && db_.exec("DETACH DATABASE dbA;") == SQLITE_OK)
        attached_ = false;
}

namespace {

// The journal mode of a schema after running a journal_mode pragma; empty when it failed.
QString journalMode(Database& db, const char* sql, int& rc) {
    // Asking for the mode and setting it both return a row naming the mode, so success is
    // SQLITE_ROW, which is turned into SQLITE_OK.
    Statement st(db, sql);
    rc = st.prepared() ? st.step() : st.prepareResult();
    if (rc != SQLITE_ROW)
        return {};
    rc = SQLITE_OK;
    return st.text(0).toLower();
}

// These modes keep the rollback journal as a file on disk. Any other mode, wal among them, is
// switched to delete by the caller.
bool rollbackOnDisk(const QString& mode) {
    return mode == QLatin1String("delete") || mode == QLatin1String("truncate") ||
           mode == QLatin1String("persist");
}

} // namespace

int useRollbackJournals(Database& db, bool withArchive) {
    struct Schema {
        const char* ask;
        const char* set;
    };
    // Each entry asks for, then sets, the mode of one schema. The dbA entry is used only when the
    // archive is attached.
    const Schema schemas[] = {{"PRAGMA main.journal_mode;", "PRAGMA main.journal_mode=DELETE;"},
                              {"PRAGMA dbA.journal_mode;", "PRAGMA dbA.journal_mode=DELETE;"}};
    for (int i = 0; i < (withArchive ? 2 : 1); ++i) {
        int rc = SQLITE_OK;
        const QString mode = journalMode(db, schemas[i].ask, rc);
        if (rc != SQLITE_OK)
            return rc;
        if (rollbackOnDisk(mode))
            continue;
        // If setting the mode does not report delete, a clean rc is turned into SQLITE_BUSY so the
        // caller still sees a failure.
        if (journalMode(db, schemas[i].set, rc) != QLatin1String("delete"))
            return rc != SQLITE_OK ? rc : SQLITE_BUSY;
    }
    return SQLITE_OK;
}

MadeFiles::~MadeFiles() {
    // Until keep() sets kept_, the destructor deletes every listed path; names that do not exist
    // are simply not removed.
    if (!kept_)
        for (const QString& p : paths_)
            QFile::remove(p);
}

bool syncFolder(const QString& folder) {
    // fsync on the directory itself makes the creations and renames inside it durable. The result
    // is false if the directory cannot be opened or synced.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace archive

namespace {

using namespace archive;

// substr takes the year from characters 7 to 10, the month from 4 to 5 and the day from 1 to 2 of
// event_date, and joins them as yyyy-mm-dd so julianday compares whole days. A date in another
// layout gives NULL and falls outside every range.
#define KORDAN_MAIN_DATE_KEY                                                                       \
    "julianday(substr(main.events.event_date,7,4)||'-'||substr(main.events.event_date,4,2)||'-'"   \
    "||substr(main.events.event_date,1,2))"
// The same key, unqualified, for the DELETE, where only main.events is in scope.
#define KORDAN_ARCHIVE_DATE_KEY                                                                    \
    "julianday(substr(event_date,7,4)||'-'||substr(event_date,4,2)||'-'||substr(event_date,1,2))"

// The primary key spans all four columns, so two identical events in one range make the copy fail
// on the key.
const char* const CreateArchiveTable =
    "CREATE TABLE dbA.events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL, "
    "event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, event_time));";
// Columns are named, so that a table of another column order cannot swap values.
const char* const CopyOut =
    "INSERT INTO dbA.events(" KORDAN_EVENT_COLUMNS ") SELECT " KORDAN_EVENT_COLUMNS
    " FROM main.events WHERE " KORDAN_MAIN_DATE_KEY ">=julianday(?1) AND " KORDAN_MAIN_DATE_KEY
    "<=julianday(?2);";
// The copy and the delete select the same day range, which is what lets their change counts be
// compared.
const char* const DeleteOut = "DELETE FROM main.events WHERE " KORDAN_ARCHIVE_DATE_KEY
                              ">=julianday(?1) AND " KORDAN_ARCHIVE_DATE_KEY "<=julianday(?2);";

const QDate Epoch(2010, 1, 1);
const QString PartSuffix = QStringLiteral(".part");

// Runs a statement with the two days bound; SQLITE_OK or the library's code.
int runDays(Database& db, const char* sql, const QDate& first, const QDate& last) {
    Statement st(db, sql);
    if (!st.prepared())
        return st.prepareResult();
    st.bind(1, first.toString(QStringLiteral("yyyy-MM-dd")));
    st.bind(2, last.toString(QStringLiteral("yyyy-MM-dd")));
    const int rc = st.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Creates path when no file of that name exists; 0, EEXIST or the system's error number.
int createExclusively(const QString& path) {
    // With O_EXCL the open fails with EEXIST when the name already exists, so two runs never take
    // the same name.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Takes the first free name of base.dbs, base-2.dbs, ... together with its ".part": both
// created empty. 0 or the system's error number; path is the name taken (or tried last).
int takeName(const QString& base, QString& path) {
    // For example, if base.dbs exists, base-2.dbs is tried. If base-2.dbs is free but
    // base-2.dbs.part exists, the new base-2.dbs is removed and base-3.dbs is tried. Any error
    // other than EEXIST, or reaching 9999, stops the search.
    for (int n = 1;; ++n) {
        path = base + (n == 1 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".dbs");
        int err = createExclusively(path);
        if (err == 0) {
            err = createExclusively(path + PartSuffix);
            if (err == 0)
                return 0;
            QFile::remove(path);
        }
        if (err != EEXIST || n == 9999)
            return err;
    }
}

ArchiveResult createFailed(int code, const QString& error, const QString& path) {
    ArchiveResult r;
    r.failed = ArchiveStep::Create;
    r.code = code;
    r.error = error;
    r.path = path;
    return r;
}

// Only a regular, non-link file of size zero counts as a placeholder, so tidying never removes a
// file with content and never goes through a link.
bool emptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

} // namespace

QString archiveName(const QDateTime& now, const QDate& first, const QDate& last) {
    // For now one day and ten seconds after the epoch: 86400000 + 10000 ms gives 86410 s, shown as
    // "0000086410". Times before the epoch use the absolute value, and more than ten digits are
    // not cut.
    const qint64 ms =
        Epoch.daysTo(now.date()) * qint64(86400000) + now.time().msecsSinceStartOfDay();
    const qint64 seconds = (ms < 0 ? -ms : ms) / 1000;
    const QString dayForm = QStringLiteral("dd-MM-yyyy");
    return QString::number(seconds).rightJustified(10, u'0') + u'-' + first.toString(dayForm) +
           u'-' + last.toString(dayForm) + QStringLiteral(".dbs");
}

ArchiveResult unloadEvents(OperationContext& c, const QString& folder, const QDate& first,
                           const QDate& last) {
    Database& db = *c.store.db;
    const QDateTime now = c.now();
    // The folder is made absolute, and chopped(4) drops ".dbs" so that takeName can insert "-2"
    // and so on before it.
    const QString base = QDir(QFileInfo(folder).absoluteFilePath())
                             .filePath(archiveName(now, first, last).chopped(4));
    QString path;
    if (const int err = takeName(base, path); err != 0)
        return createFailed(SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(err)), path);
    // The name holds an empty placeholder while the events go into the ".part" beside it.
    const QString part = path + PartSuffix;
    // Listed as journal, ".part", then placeholder. Every early return below removes all three.
    MadeFiles made({part + QStringLiteral("-journal"), part, path});
    {
        // Opened and closed at once, so a file that cannot be opened as a database is reported as
        // Create before anything is attached.
        const Database::Opened opened = Database::open(part, Database::Access::ReadWriteCreate);
        if (!opened.db)
            return createFailed(opened.code, opened.error, path);
    }
    Attachment archive(db, part);
    if (!archive.attached())
        return failure(ArchiveStep::Attach, db, archive.result(), path);
    // Both files need rollback journals: in WAL mode a transaction spanning attached databases is
    // not atomic across them.
    int rc = useRollbackJournals(db, true);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Journal, db, rc, path);
    rc = db.exec(CreateArchiveTable);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::CreateTable, db, rc, path);

    // Copying out and deleting are one transaction over both files.
    Transaction t(db);
    if (!t.begun())
        return failure(ArchiveStep::Copy, db, t.beginResult(), path);
    rc = runDays(db, CopyOut, first, last);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Copy, db, rc, path);
    // Read straight away, because the DELETE overwrites the change count.
    const qint64 copied = db.changes();
    rc = runDays(db, DeleteOut, first, last);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Delete, db, rc, path);
    // Equal counts show that exactly as many rows were deleted as were copied. On a mismatch the
    // transaction is not committed.
    if (db.changes() != copied)
        return countsDiffer(ArchiveStep::Delete, db, copied, path);
    rc = t.commit();
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Delete, db, rc, path);
    // Detached before the ".part" is renamed; the outcome of the detach is not checked.
    archive.detach();
    // From here the files must stay, because the events now exist only in the ".part".
    made.keep();
    ArchiveResult r;
    r.events = copied;
    // The events have left the store: the archive gets its name over the placeholder. Should
    // that fail, they stay in the ".part", which the next start names.
    r.path = ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0
                 ? path
                 : part;
    syncFolder(QFileInfo(path).path());
    return r;
}

// Compares device and inode, so different spellings, relative paths or links to one file match.
// The result is false if either stat fails.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

ArchiveTidyResult tidyArchives(const QString& folder) {
    ArchiveTidyResult t;
    const QDir dir(folder);
    // Matches only names that archiveName and takeName produce: ten digits, two dd-mm-yyyy days,
    // an optional -n, then ".dbs.part".
    static const QRegularExpression name(
        QStringLiteral("^\\d{10}-\\d\\d-\\d\\d-\\d{4}-\\d\\d-\\d\\d-\\d{4}(-\\d+)?\\.dbs\\.part$"));
    for (const QString& partName : dir.entryList({QStringLiteral("*.dbs.part")}, QDir::Files)) {
        if (!name.match(partName).hasMatch())
            continue;
        const QString part = dir.filePath(partName);
        const QString path = part.chopped(PartSuffix.size());
        qint64 events = 0;
        {
            // Opening rolls back a move that was cut short before its commit.
            const Database::Opened opened = Database::open(part, Database::Access::ReadWriteCreate);
            if (!opened.db) {
                t.failed << partName + QStringLiteral(": ") + opened.error;
                continue;
            }
            Statement count(*opened.db, "SELECT count(*) FROM events;");
            const int rc = count.prepared() ? count.step() : count.prepareResult();
            // A missing events table means the unload stopped before the table was created, which
            // counts as zero events. Any other error leaves the files untouched.
            if (rc == SQLITE_ROW)
                events = count.text(0).toLongLong();
            else if (!opened.db->errorText().startsWith(QLatin1String("no such table"))) {
                t.failed << partName + QStringLiteral(": ") + opened.db->errorText();
                continue;
            }
        }
        if (events == 0) {
            // The move never happened: its events are in the store.
            QFile::remove(part + QStringLiteral("-journal"));
            if (QFile::remove(part)) {
                t.removed << partName;
                if (emptyFile(path) && QFile::remove(path))
                    t.removed << QFileInfo(path).fileName();
            } else {
                t.failed << partName;
            }
            continue;
        }
        // The move was committed: the archive gets its name, or the next free one.
        QString target = path;
        const QFileInfo placeholder(path);
        // A missing or empty placeholder is replaced by the rename. A name that now holds content
        // sends the archive to the next free name instead.
        if ((placeholder.exists() || placeholder.isSymLink()) && !emptyFile(path)) {
            // takeName creates both the target and its ".part", so the new ".part" is removed at
            // once, since only the name is wanted.
            if (takeName(path.chopped(4), target) != 0) {
                t.failed << partName;
                continue;
            }
            QFile::remove(target + PartSuffix);
        }
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) ==
            0)
            t.kept << QFileInfo(target).fileName();
        else
            t.failed << partName + QStringLiteral(": ") +
                            QString::fromLocal8Bit(std::strerror(errno));
    }
    // The folder is synced only when a file was renamed or removed.
    if (!t.kept.isEmpty() || !t.removed.isEmpty())
        syncFolder(folder);
    return t;
}

} // namespace kordan::store
