#include "store/Archive.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kordan::store {

namespace {

#define KORDAN_MAIN_DATE_KEY                                                                       \
    "julianday(substr(main.events.event_date,7,4)||'-'||substr(main.events.event_date,4,2)||'-'"   \
    "||substr(main.events.event_date,1,2))"
#define KORDAN_ARCHIVE_DATE_KEY                                                                    \
    "julianday(substr(event_date,7,4)||'-'||substr(event_date,4,2)||'-'||substr(event_date,1,2))"
#define KORDAN_EVENT_COLUMNS "event_erd, event_mark, event_date, event_time"

const char* const CreateArchiveTable =
    "CREATE TABLE dbA.events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL, "
    "event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, event_time));";
// Columns are named, so that a table of another column order cannot swap values.
const char* const CopyOut =
    "INSERT INTO dbA.events(" KORDAN_EVENT_COLUMNS ") SELECT " KORDAN_EVENT_COLUMNS
    " FROM main.events WHERE " KORDAN_MAIN_DATE_KEY ">=julianday(?1) AND " KORDAN_MAIN_DATE_KEY
    "<=julianday(?2);";
const char* const DeleteOut = "DELETE FROM main.events WHERE " KORDAN_ARCHIVE_DATE_KEY
                              ">=julianday(?1) AND " KORDAN_ARCHIVE_DATE_KEY "<=julianday(?2);";
const char* const CopyIn = "INSERT INTO main.events(" KORDAN_EVENT_COLUMNS
                           ") SELECT " KORDAN_EVENT_COLUMNS " FROM dbA.events;";
const char* const DeleteIn = "DELETE FROM dbA.events;";
const char* const OtherTables =
    "SELECT count(*) FROM dbA.sqlite_master WHERE type IN ('table','view') AND "
    "name<>'events' AND name NOT LIKE 'sqlite!_%' ESCAPE '!';";

const QDate Epoch(2010, 1, 1);

ArchiveResult failure(ArchiveStep step, Database& db, int code, const QString& path = {}) {
    ArchiveResult r;
    r.failed = step;
    r.code = code;
    r.error = db.errorText();
    r.path = path;
    return r;
}

// The archive attached as dbA for the life of this object.
class Attachment {
public:
    Attachment(Database& db, const QString& path) : db_(db) {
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
    ~Attachment() { detach(); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    bool attached() const { return attached_; }
    int result() const { return result_; }
    void detach() {
        if (attached_ && db_.exec("DETACH DATABASE dbA;") == SQLITE_OK)
            attached_ = false;
    }

private:
    Database& db_;
    int result_ = SQLITE_OK;
    bool attached_ = false;
};

// A file made by this program: removed, with the library's journal beside it, unless kept.
class MadeFile {
public:
    explicit MadeFile(QString path) : path_(std::move(path)) {}
    ~MadeFile() {
        if (!kept_) {
            QFile::remove(path_ + QStringLiteral("-journal"));
            QFile::remove(path_);
        }
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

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
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

QString archiveName(const QDateTime& now, const QDate& first, const QDate& last) {
    const qint64 ms =
        Epoch.daysTo(now.date()) * qint64(86400000) + now.time().msecsSinceStartOfDay();
    const qint64 seconds = (ms < 0 ? -ms : ms) / 1000;
    const QString dayForm = QStringLiteral("dd-MM-yyyy");
    return QString::number(seconds).rightJustified(10, u'0') + u'-' + first.toString(dayForm) +
           u'-' + last.toString(dayForm) + QStringLiteral(".dbs");
}

ArchiveResult unloadEvents(Database& db, const QString& folder, const QDate& first,
                           const QDate& last, const QDateTime& now) {
    const QString base = QDir(QFileInfo(folder).absoluteFilePath())
                             .filePath(archiveName(now, first, last).chopped(4));
    QString path;
    for (int n = 1;; ++n) {
        path = base + (n == 1 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".dbs");
        const int err = createExclusively(path);
        if (err == 0)
            break;
        if (err != EEXIST || n == 9999) {
            ArchiveResult r;
            r.failed = ArchiveStep::Create;
            r.code = SQLITE_CANTOPEN;
            r.error = QString::fromLocal8Bit(std::strerror(err));
            r.path = path;
            return r;
        }
    }
    MadeFile made(path);
    {
        const Database::Opened opened = Database::open(path, Database::Access::ReadWriteCreate);
        if (!opened.db) {
            ArchiveResult r;
            r.failed = ArchiveStep::Create;
            r.code = opened.code;
            r.error = opened.error;
            r.path = path;
            return r;
        }
    }
    Attachment archive(db, path);
    if (!archive.attached())
        return failure(ArchiveStep::Attach, db, archive.result(), path);
    int rc = db.exec(CreateArchiveTable);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::CreateTable, db, rc, path);

    // Copying out and deleting are one transaction over both files.
    Transaction t(db);
    if (!t.begun())
        return failure(ArchiveStep::Copy, db, t.beginResult(), path);
    rc = runDays(db, CopyOut, first, last);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Copy, db, rc, path);
    const qint64 copied = db.changes();
    rc = runDays(db, DeleteOut, first, last);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Delete, db, rc, path);
    if (db.changes() != copied) {
        ArchiveResult r = failure(ArchiveStep::Delete, db, SQLITE_INTERNAL, path);
        r.error = QStringLiteral("%1 copied, %2 deleted").arg(copied).arg(db.changes());
        return r;
    }
    rc = t.commit();
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::Delete, db, rc, path);
    archive.detach();
    made.keep();
    ArchiveResult r;
    r.path = path;
    r.events = copied;
    return r;
}

ArchiveResult loadEvents(Database& db, const QString& archive, const QString& mainStore) {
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
    // The events leave the archive in the transaction that puts them into the store.
    Transaction t(db);
    if (!t.begun())
        return failure(ArchiveStep::LoadCopy, db, t.beginResult(), archive);
    int rc = db.exec(CopyIn);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::LoadCopy, db, rc, archive);
    const qint64 copied = db.changes();
    rc = db.exec(DeleteIn);
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::LoadCopy, db, rc, archive);
    if (db.changes() != copied) {
        ArchiveResult f = failure(ArchiveStep::LoadCopy, db, SQLITE_INTERNAL, archive);
        f.error = QStringLiteral("%1 copied, %2 deleted").arg(copied).arg(db.changes());
        return f;
    }
    rc = t.commit();
    if (rc != SQLITE_OK)
        return failure(ArchiveStep::LoadCopy, db, rc, archive);
    attached.detach();
    r.events = copied;
    r.archiveLeft = !QFile::remove(archive);
    return r;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace kordan::store
