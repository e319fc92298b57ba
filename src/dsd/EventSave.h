#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace kordan::store {
class EventInsert;
} // namespace kordan::store

namespace kordan::dsd {

class CEventsOfERD;

// The earliest and latest moments of the events stored.
struct Period {
    std::optional<QDateTime> start, end;
    void widen(const QDateTime& moment);
    void widen(const Period& other);
};

struct BlockSaved {
    bool committed = false;
    int result = 0;  // the library's result code of the statement that failed, else 0
    QString error;   // the library's error text of that statement, taken before the rollback
    int saved = 0;   // events stored when committed: all but the undated ones
    int undated = 0; // events whose date and time texts could not be made: not stored
    Period period;   // of the block's events, when committed
};

// Stores the events of one block in one transaction: all of them, or none when a statement
// fails. A block counts as committed only when COMMIT succeeded. An event whose date and
// time texts cannot be made is a failed event: it is not stored (an empty date or time
// would merge it with others), and is not counted as saved.
BlockSaved saveBlock(store::EventInsert& insert, const CEventsOfERD& block, const QDateTime& epoch,
                     const QDateTime& now);

} // namespace kordan::dsd
