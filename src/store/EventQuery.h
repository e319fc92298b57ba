#pragma once

// The event query: which days and ERD it covers, its statement, and the day-by-hour table
// built from its rows.
#include "store/EventTable.h"

#include <QDate>
#include <QString>
#include <utility>

namespace kordan::store {

class Register;
struct OperationContext;

enum class MarkOrder { Number, Location };

struct EventQuery {
    QString erd; // the ERD number; empty for every ERD
    QDate first; // both days included
    QDate last;
    MarkOrder order = MarkOrder::Number;
};

// The days a query covers: the three calendar days up to today, or from..to, where an end
// before the start gives the start day only.
std::pair<QDate, QDate> queryDays(bool lastThreeDays, const QDate& today, const QDate& from,
                                  const QDate& to);

// The ERD number of a text chosen in the ERD list: the number of the first register row,
// from the top, whose description equals it with letter case ignored; else the text itself.
QString erdNumberFor(const Register& erd, const QString& chosen);

struct EventQueryResult {
    bool prepared = false;   // false: the statement could not be prepared, the table is empty
    int code = 0;            // the library's result code of the failure, if any
    QString error;           // and its text
    bool stepFailed = false; // reading stopped early; the rows read so far are in the table
    int unreadable = 0;      // rows whose time is no time of day: not in the table
    EventTable table;
};

// The statement text: ?1 and ?2 the first and last day "yyyy-mm-dd", ?3 the ERD number
// when oneErd.
const char* eventQueryStatement(bool oneErd, MarkOrder order);

// Runs the query on the open store (the main one or another's) and builds its table. The ERD
// number and the days are bound values; the mark order picks one of two fixed statements.
// The progress advances by one once the statement is prepared.
EventQueryResult queryEvents(OperationContext& c, const EventQuery& query);

} // namespace kordan::store
