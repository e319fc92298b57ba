#pragma once

// The stored touches of a span of days, read for the rounds report in one SELECT. Numbers
// are kept once each (the same ERD and mark come back thousands of times), dates and times
// as wall-clock day and minute numbers.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace kordan::store {

class Database;

struct StoredTouch {
    int erd;    // index in TouchBatch::erds
    int mark;   // index in TouchBatch::marks
    qint64 day; // QDate::toJulianDay() of the stored date
    int minute; // of the day, 0 to 1439
};

struct TouchBatch {
    QStringList erds;  // ERD numbers, each once
    QStringList marks; // mark numbers, each once
    std::vector<StoredTouch> touches;
    int unreadable = 0;  // rows whose date or time is no date or time of day: left out
    bool failed = false; // the statement could not be prepared or stepping failed
    int code = 0;
    QString error;
};

// The statement: ?1 and ?2 the first and last day "yyyy-mm-dd", compared by the event-date
// key, so that it selects what the event query selects for the same days.
const char* touchesStatement();

// The touches stored for the days first to last, both included, in no particular order.
TouchBatch fetchTouches(Database& db, const QDate& first, const QDate& last);

} // namespace kordan::store
