#pragma once

// Where the stores lie, their schema, and opening one with both registers read.
#include "store/Register.h"

#include <QString>
#include <memory>

namespace kordan::store {

class Database;

inline constexpr const char* StoreFileName = "kordan.dbs";

// The event-date key: a stored date "dd.mm.yyyy" as a day number.
#define KORDAN_EVENT_DATE_KEY                                                                      \
    "julianday(substr(event_date,7,4)||'-'||substr(event_date,4,2)||'-'||substr(event_date,1,2))"

// exeDir ends with a path separator.
QString mainStorePath(const QString& exeDir);
QString otherStorePath(const QString& folder);

// Creates the three tables, stopping at the first failure; the library's result code.
int createSchema(Database& db);

// What an open main store still lacks; recoverStore makes up for it once the cause is gone.
enum class StoreLack {
    None,
    Registers, // another program held the store locked: the registers are not read yet
    Writing,   // the file could not be opened for writing: the library opened it read-only
};

struct OpenOutcome {
    std::shared_ptr<Database> db; // the open connection; empty when no store is open
    QString error;                // why the library could not open or create the store
    bool openFailed = false;      // the library could not open the file
    bool created = false;         // the file was new; its tables were created
    bool createFailed = false;    // the file was new and creating a table failed
    StoreLack lack = StoreLack::None;
    QString lackError; // the library's error text of what the lack comes from
    Register::LoadResult marks;
    Register::LoadResult erd;

    bool readFailed() const { return marks.readFailed || erd.readFailed; }
};

// Opens the main store (read-write, created with its tables when missing) or another
// installation's store (read-only), and reads both registers from an existing file.
// A register list that cannot be read to its end closes the store and empties both
// registers. A main store whose tables could not be created is closed and its new file
// removed, so that the next start tries again. A store that another program holds locked
// stays open with empty registers (lack Registers); a main store file that cannot be written
// stays open read-only (lack Writing).
OpenOutcome openStore(const QString& path, bool mainStore, Register& marks, Register& erd);

// The cause of a lack in the words of store::failureCause.
QString lackCause(StoreLack lack, const QString& lackError);

// Tries again what the main store lacks: reads the registers on db, waiting at most
// busyWaitMs for a lock, and opens the file anew for writing where db cannot write. The
// outcome as openStore gives it, with db the connection to use from now on (db itself, a new
// one, or none when the registers turned out unreadable).
OpenOutcome recoverStore(const std::shared_ptr<Database>& db, StoreLack lack, const QString& path,
                         Register& marks, Register& erd, int busyWaitMs);

} // namespace kordan::store
