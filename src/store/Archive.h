#pragma once

// Moving the events of a date range out of the main store into an archive file and back.
// Every move is one transaction over both files: an event is always in exactly one of them.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kordan::store {

class Database;

enum class ArchiveStep {
    None,        // done
    Create,      // unload: the archive file could not be made
    Attach,      // unload: the new file could not be attached
    CreateTable, // unload: its events table could not be created
    Copy,        // unload: the events could not be copied into it
    Delete,      // unload: the events could not be removed from the store
    Missing,     // load: the chosen file does not exist
    MainStore,   // load: the chosen file is the main store itself
    NotArchive,  // load: the chosen file holds more than events (another store, say)
    LoadAttach,  // load: the file could not be attached (not a database, unreadable)
    LoadCopy,    // load: the events could not be moved into the store
};

struct ArchiveResult {
    ArchiveStep failed = ArchiveStep::None;
    int code = 0;             // the library's result code of the failure
    QString error;            // the library's (or the system's) error text
    QString path;             // the archive file made or read
    qint64 events = 0;        // events moved
    bool archiveLeft = false; // load: the emptied archive file could not be removed

    bool ok() const { return failed == ArchiveStep::None; }
};

// The archive name for an unload at now of first..last: the whole seconds between
// 01.01.2010 00:00:00 and now on the wall clock, 10 digits, then both days as "dd-mm-yyyy":
// "0097761600-01-01-2013-31-01-2013.dbs".
QString archiveName(const QDateTime& now, const QDate& first, const QDate& last);

// Moves the events of first..last (both days included) into a new archive file in folder.
// The file is created exclusively: when the name is taken, "-2", "-3" ... is added before
// ".dbs", so no existing file is ever overwritten. A failure removes only the file made here.
ArchiveResult unloadEvents(Database& db, const QString& folder, const QDate& first,
                           const QDate& last, const QDateTime& now);

// Moves every event of the archive file into the store and removes the file. The main
// store (by file identity, whatever the spelling of its path) and files that hold more
// than an events table are refused untouched.
ArchiveResult loadEvents(Database& db, const QString& archive, const QString& mainStore);

// Both paths name one existing file (same device and inode).
bool sameFile(const QString& a, const QString& b);

} // namespace kordan::store
