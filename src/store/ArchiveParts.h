#pragma once

// What unloading and loading an archive share: the archive attached as dbA, the journal
// modes a move over two files needs, and failures as results.
#include "store/Archive.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>

namespace kordan::store::archive {

#define KORDAN_EVENT_COLUMNS "event_erd, event_mark, event_date, event_time"

ArchiveResult failure(ArchiveStep step, Database& db, int code, const QString& path = {});
// The events deleted after a copy are not as many as were copied.
ArchiveResult countsDiffer(ArchiveStep step, Database& db, qint64 copied, const QString& path);

// The archive attached as dbA for the life of this object.
class Attachment {
public:
    Attachment(Database& db, const QString& path);
    ~Attachment() { detach(); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    bool attached() const { return attached_; }
    int result() const { return result_; }
    void detach();

private:
    Database& db_;
    int result_ = 0;
    bool attached_ = false;
};

// SQLite commits a transaction over several files atomically only when each of them keeps a
// rollback journal on disk. Puts main (and dbA when withArchive) into such a mode where it is
// in another (WAL, say, set by another tool); SQLITE_OK or the library's code (SQLITE_BUSY
// when another program holds the WAL file open).
int useRollbackJournals(Database& db, bool withArchive);

// Files made by this program (the library's journals among them): removed unless kept.
class MadeFiles {
public:
    explicit MadeFiles(QStringList paths) : paths_(std::move(paths)) {}
    ~MadeFiles();
    MadeFiles(const MadeFiles&) = delete;
    MadeFiles& operator=(const MadeFiles&) = delete;
    void keep() { kept_ = true; }

private:
    QStringList paths_;
    bool kept_ = false;
};

// Syncs a folder so that names made or removed in it reach the disk; false when it failed.
bool syncFolder(const QString& folder);

} // namespace kordan::store::archive
