#pragma once

// Moving the events of a date range out of the main store into an archive file and back.
// Every move is one transaction over both files: an event is always in exactly one of them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kordan::store {

struct OperationContext;

enum class ArchiveStep {
    None,         // done
    Create,       // unload: the archive file could not be made
    Attach,       // unload: the new file could not be attached
    CreateTable,  // unload: its events table could not be created
    Copy,         // unload: the events could not be copied into it
    Delete,       // unload: the events could not be removed from the store
    Journal,      // both: a file could not be put in a rollback journal mode (WAL held open)
    Missing,      // load: the chosen file does not exist
    MainStore,    // load: the chosen file is the main store itself
    NotArchive,   // load: the chosen file holds more than events (another store, say)
    OtherColumns, // load: its events table has other columns than an archive's four
    LoadAttach,   // load: the file could not be attached (not a database, unreadable)
    AlreadyIn,    // load: every event of the archive is in the store already
    PartlyIn,     // load: some events of the archive are in the store already
    LoadCopy,     // load: the events could not be moved into the store
};

struct ArchiveResult {
    ArchiveStep failed = ArchiveStep::None;
    int code = 0;             // the library's result code of the failure
    QString error;            // the library's (or the system's) error text
    QString path;             // the archive file made or read
    qint64 events = 0;        // events moved (load: copied into the store)
    qint64 archived = 0;      // load: events the archive holds
    bool readOnly = false;    // load: the archive could not be written, so it was kept
    bool archiveLeft = false; // load: the emptied archive file could not be removed

    bool ok() const { return failed == ArchiveStep::None; }
};

// The archive name for an unload at now of first..last: the whole seconds between
// 01.01.2010 00:00:00 and now on the wall clock, 10 digits, then both days as "dd-mm-yyyy":
// "0097761600-01-01-2013-31-01-2013.dbs".
QString archiveName(const QDateTime& now, const QDate& first, const QDate& last);

// Moves the events of first..last (both days included) out of the main store into a new
// archive file in folder, named after the context's clock.
// The name is taken exclusively: when it is in use, "-2", "-3" ... is added before ".dbs",
// so no existing file is ever overwritten. The events go into "<name>.part" first, which
// gets the name once the move is committed; a failure removes only the files made here.
ArchiveResult unloadEvents(OperationContext& c, const QString& folder, const QDate& first,
                           const QDate& last);

// Moves every event of the archive file into the store and removes the file. The main
// store (by file identity, whatever the spelling of its path) and files that hold more
// than an events table of the four columns are refused untouched. An archive that cannot be
// written (read-only file, folder or medium) is copied in and kept. An archive whose events
// are all (or partly) in the store already is refused untouched. remove takes the emptied
// file away (tests stand in for it); empty: QFile::remove.
ArchiveResult loadEvents(OperationContext& c, const QString& archive, const QString& mainStore,
                         const std::function<bool(const QString&)>& remove = {});

// Both paths name one existing file (same device and inode).
bool sameFile(const QString& a, const QString& b);

// What tidying the archives at start-up did with the files of unloads cut short by a crash.
struct ArchiveTidyResult {
    QStringList kept;    // archives whose move had been committed, now under their names
    QStringList removed; // files of moves that never happened
    QStringList failed;  // files that could not be dealt with, with the reason
};

// Run before the main store is opened: a "<archive>.dbs.part" whose move was committed gets
// its archive name (its empty placeholder replaced, or the next free name); one without
// events is removed together with its journal and its empty placeholder.
ArchiveTidyResult tidyArchives(const QString& folder);

} // namespace kordan::store
