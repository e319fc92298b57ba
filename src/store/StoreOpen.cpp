/*
 * Locates store files, creates the schema of a new main store and opens a store with both
 * registers read. It also retries a main store that opened without its registers or without write
 * access. openStore and recoverStore share loadRegisters, which decides whether the connection
 * survives. After a read failure, the shared_ptr is dropped so the connection closes. When the
 * store is busy, the connection is kept with both registers cleared and lack set to Registers.
 */
#include "store/StoreOpen.h"

#include "store/Database.h"
#include "store/StoreFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kordan::store {

QString mainStorePath(const QString& exeDir) {
    // Plain concatenation, which relies on exeDir ending with a separator.
    return exeDir + QString::fromLatin1(StoreFileName);
}

QString otherStorePath(const QString& folder) {
    // QDir::filePath adds the separator itself.
    return QDir(folder).filePath(QString::fromLatin1(StoreFileName));
}

int createSchema(Database& db) {
    // The primary key of events spans all four columns, so storing the same touch twice fails on
    // the key.
    static const char* const Tables[] = {
        "CREATE TABLE marks(num_mark PRIMARY KEY UNIQUE, location TEXT);",
        "CREATE TABLE erd(num_erd PRIMARY KEY UNIQUE, holder TEXT);",
        "CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL, "
        "event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, event_time));",
    };
    for (const char* sql : Tables)
        if (const int rc = db.exec(sql); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

namespace {

// Reads both registers into out; out.db is the connection when the store stays open.
void loadRegisters(OpenOutcome& out, std::shared_ptr<Database> db, Register& marks, Register& erd) {
    // The ERD register is read only when the marks were read without a failure or a lock.
    out.marks = marks.load(*db);
    if (!out.marks.readFailed && !out.marks.busy)
        out.erd = erd.load(*db);
    // out.db is left empty, so the last reference to the connection goes when db leaves scope.
    if (out.readFailed()) {
        marks.clear();
        erd.clear();
        return; // the connection closes here
    }
    // Both registers are cleared, so neither stays half-loaded while the other is missing.
    if (out.marks.busy || out.erd.busy) {
        marks.clear();
        erd.clear();
        out.lack = StoreLack::Registers;
        out.lackError = out.marks.busy ? out.marks.error : out.erd.error;
    }
    out.db = std::move(db);
}

} // namespace

OpenOutcome openStore(const QString& path, bool mainStore, Register& marks, Register& erd) {
    OpenOutcome out;
    // Checked before opening, since ReadWriteCreate makes the file and a new file could not be
    // told from an old one afterwards.
    const bool existed = QFileInfo::exists(path);
    Database::Opened opened = Database::open(path, mainStore ? Database::Access::ReadWriteCreate
                                                             : Database::Access::ReadOnly);
    if (!opened.db) {
        out.openFailed = true;
        out.error = opened.error;
        return out;
    }
    if (existed) {
        loadRegisters(out, std::move(opened.db), marks, erd);
        // Write access is judged only once the registers are fully read, so a lock takes
        // precedence as the reported lack.
        if (mainStore && out.db && out.lack == StoreLack::None && !out.db->writable())
            out.lack = StoreLack::Writing;
        return out;
    }
    marks.clear();
    erd.clear();
    if (createSchema(*opened.db) != SQLITE_OK) {
        out.createFailed = true;
        out.error = opened.db->errorText();
        // The connection is released before the file is removed.
        opened.db.reset();
        if (mainStore)
            QFile::remove(path);
        return out;
    }
    out.created = true;
    out.db = std::move(opened.db);
    return out;
}

QString lackCause(StoreLack lack, const QString& lackError) {
    switch (lack) {
    case StoreLack::None:
        break;
    case StoreLack::Registers:
        return failureCause(SQLITE_BUSY, lackError);
    case StoreLack::Writing:
        // The Writing lack keeps no library text, so the library's generic read-only string is
        // used.
        return failureCause(SQLITE_READONLY, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)));
    }
    return {};
}

OpenOutcome recoverStore(const std::shared_ptr<Database>& db, StoreLack lack, const QString& path,
                         Register& marks, Register& erd, int busyWaitMs) {
    OpenOutcome out;
    out.db = db;
    if (lack == StoreLack::Registers) {
        // The longer wait applies to this retry only, and the default is restored right after it.
        db->setBusyTimeout(busyWaitMs);
        // out.db is emptied so that loadRegisters alone decides whether the connection stays.
        out.db.reset();
        loadRegisters(out, db, marks, erd);
        db->setBusyTimeout(Database::BusyTimeoutMs);
        // Writing is not tried while the registers are still locked or unreadable.
        if (!out.db || out.lack != StoreLack::None)
            return out;
    }
    // A writable db leaves nothing more to recover.
    if (db->readOnly() || db->writable()) // another installation's store is never written
        return out;
    Database::Opened fresh = Database::open(path, Database::Access::ReadWrite);
    if (fresh.db && fresh.db->writable()) {
        out.db = std::move(fresh.db);
        return out;
    }
    // The reopen failed or is still not writable, so the old db stays in out.db. Error text is
    // kept only when the open itself failed, and lackCause falls back to the library's generic
    // text otherwise.
    out.lack = StoreLack::Writing;
    out.lackError = fresh.db ? QString() : fresh.error;
    return out;
}

} // namespace kordan::store
