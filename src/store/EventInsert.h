#pragma once

// Storing the events a download read: one transaction per block of rows.
#include "store/Database.h"

#include <QString>
#include <vector>

namespace kordan::store {

// One event as the events table holds it.
struct EventRow {
    QString erd;  // 6 hexadecimal digits
    QString mark; // 8 hexadecimal digits
    QString date; // dd.mm.yyyy
    QString time; // hh:nn
};

struct InsertOutcome {
    bool committed = false;
    int result = 0; // the library's result code of the statement that failed, else 0
    QString error;  // the library's error text of that statement, taken before the rollback
};

// The statement that stores one event; an event already stored is ignored.
constexpr const char* InsertEvent = "INSERT OR IGNORE INTO events VALUES(?,?,?,?);";

// The event INSERT of one download, prepared once. From its making on, every commit on the
// store is written through to the disk (synchronous FULL).
class EventInsert {
public:
    explicit EventInsert(Database& db);

    // Stores the rows in one transaction: all of them, or none when a statement fails (the
    // transaction is rolled back). Committed only when COMMIT succeeded. A statement that
    // could not be prepared fails every call with its result.
    InsertOutcome insert(const std::vector<EventRow>& rows);

private:
    Database& db_;
    Statement insert_;
};

} // namespace kordan::store
