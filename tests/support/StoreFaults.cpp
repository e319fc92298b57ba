/*
 * Wraps SQLite's default file layer in one that forwards every call unchanged except opening. The
 * constructor copies the default layer's sizes, fills the table with forwarding functions and
 * registers it as the new default. The destructor makes the saved layer the default again. The
 * file-scope pointers active and real are shared by every forwarding function, so only one
 * StoreFaults may exist at a time. Opening a main store file whose path was marked read-only turns
 * a read-write request into a read-only one.
 */
#include "StoreFaults.h"

#include <QDir>
#include <sqlite3.h>
#include <stdexcept>

namespace kordan::test {

namespace {

StoreFaults* active = nullptr;
sqlite3_vfs* real = nullptr;
sqlite3_vfs faulty{};

// Only main database files are altered; journals and temporary files pass straight through.
// Example: a read-write open of a marked path loses READWRITE and CREATE and gains READONLY.
int faultyOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    const bool mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    if (mainDb && name && active && active->readOnly(name) && (flags & SQLITE_OPEN_READWRITE)) {
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        const int rc = real->xOpen(real, name, file, flags, outFlags);
        // outFlags is overwritten with the reduced flags so that SQLite learns the connection is
        // read-only.
        if (outFlags)
            *outFlags = flags;
        return rc;
    }
    return real->xOpen(real, name, file, flags, outFlags);
}

int faultyDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return real->xDelete(real, name, syncDir);
}
int faultyAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int faultyFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}
void* faultyDlOpen(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void faultyDlError(sqlite3_vfs*, int n, char* out) {
    real->xDlError(real, n, out);
}
void (*faultyDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return real->xDlSym(real, h, sym);
}
void faultyDlClose(sqlite3_vfs*, void* h) {
    real->xDlClose(real, h);
}
int faultyRandomness(sqlite3_vfs*, int n, char* out) {
    return real->xRandomness(real, n, out);
}
int faultySleep(sqlite3_vfs*, int us) {
    return real->xSleep(real, us);
}
int faultyCurrentTime(sqlite3_vfs*, double* t) {
    return real->xCurrentTime(real, t);
}
int faultyGetLastError(sqlite3_vfs*, int n, char* out) {
    return real->xGetLastError(real, n, out);
}
int faultyCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
    return real->xCurrentTimeInt64(real, t);
}

} // namespace

StoreFaults::StoreFaults() {
    if (active)
        throw std::logic_error("one StoreFaults at a time");
    // Initializing first makes sqlite3_vfs_find return the platform default even before any
    // connection has been opened.
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    faulty = sqlite3_vfs{};
    // Version 2 includes xCurrentTimeInt64, which is filled here. The version 3 system-call hooks
    // stay empty.
    faulty.iVersion = 2;
    // SQLite allocates the file object at this size and hands it to the real layer's xOpen, so the
    // size must match the real layer's.
    faulty.szOsFile = real->szOsFile;
    faulty.mxPathname = real->mxPathname;
    faulty.zName = "kordan-faults";
    faulty.xOpen = faultyOpen;
    faulty.xDelete = faultyDelete;
    faulty.xAccess = faultyAccess;
    faulty.xFullPathname = faultyFullPathname;
    faulty.xDlOpen = faultyDlOpen;
    faulty.xDlError = faultyDlError;
    faulty.xDlSym = faultyDlSym;
    faulty.xDlClose = faultyDlClose;
    faulty.xRandomness = faultyRandomness;
    faulty.xSleep = faultySleep;
    faulty.xCurrentTime = faultyCurrentTime;
    faulty.xGetLastError = faultyGetLastError;
    faulty.xCurrentTimeInt64 = faultyCurrentTimeInt64;
    // active is set before registering, so no open through the new default finds it unset.
    active = this;
    sqlite3_vfs_register(&faulty, 1);
}

StoreFaults::~StoreFaults() {
    // The real layer becomes the default again before the wrapper is unregistered, so a default
    // layer is in place at every moment.
    sqlite3_vfs_register(real, 1);
    sqlite3_vfs_unregister(&faulty);
    active = nullptr;
}

void StoreFaults::setReadOnly(const QString& path, bool on) {
    const QString full = QDir::cleanPath(QDir(path).absolutePath());
    if (on)
        readOnly_.insert(full);
    else
        readOnly_.remove(full);
}

bool StoreFaults::readOnly(const char* path) const {
    // setReadOnly stores absolute, cleaned paths. Here the name is only cleaned, which matches
    // because SQLite gives xOpen the full path it built with xFullPathname.
    return readOnly_.contains(QDir::cleanPath(QString::fromUtf8(path)));
}

} // namespace kordan::test
