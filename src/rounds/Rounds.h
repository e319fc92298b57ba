#pragma once

// Rounds control: which rounds of the routes were due in a span of days, and how each was
// walked, decided from the stored touches by these rules:
// - A route's shift on day D runs from its start time on D to its end time on D, or on D+1
//   when the end is not after the start; only the route's weekdays have a shift.
// - Rounds are due at the shift's start, start + interval, ... while before the shift's end;
//   a round's window runs from its due time up to (not including) the next due time or the
//   shift's end.
// - A touch counts for a round when its mark is on the route, its ERD is allowed (no ERDs
//   named: any) and its time lies in the round's window.
// - No counted touch: missed. Some but not all of the route's marks: incomplete, the missing
//   marks listed in route order. All of them: done when the order is not binding or when the
//   marks, taken by the time of each mark's first counted touch, come in route order (the
//   same minute counts as in order); else out of order.
// - A round due later than now is not listed; one whose window has begun and not ended is
//   under way and counted nowhere.
// - A round's date is the day its shift starts.
// Times are wall-clock minutes: a date and a minute of the day, never a local moment, so a
// day of a summer-time change has neither a lost nor an extra hour.
#include "store/RouteStore.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kordan::store {
struct TouchBatch;
}

namespace kordan::rounds {

struct WallTime {
    QDate date;
    int minute = 0; // of the day, 0 to 1439

    bool operator==(const WallTime&) const = default;
    // Minutes since the start of the Julian day count: a plain number to compare and add.
    qint64 count() const { return date.toJulianDay() * 1440 + minute; }
    static WallTime fromCount(qint64 minutes);
    QString timeText() const; // "hh:nn"
};

enum class RoundStatus { Done, OutOfOrder, Incomplete, Missed, UnderWay };

struct Round {
    int route = 0;  // index in the routes given
    QDate date;     // the day its shift starts
    WallTime start; // the due time
    WallTime end;   // the end of its window (not included)
    RoundStatus status = RoundStatus::Missed;
    QStringList missing; // mark numbers in route order (incomplete rounds)
    int touches = 0;     // counted touches
    std::optional<WallTime> firstTouch, lastTouch;
    QStringList erds; // ERD numbers of the counted touches, by their first touch
};

struct RouteSummary {
    int route = 0;
    int due = 0; // rounds whose window has ended
    int done = 0;
    int incomplete = 0;
    int outOfOrder = 0;
    int missed = 0;
};

struct MarkSummary {
    int route = 0;
    QString mark; // number
    int touches = 0;
    // Between consecutive counted touches, in minutes; none with fewer than two touches.
    std::optional<int> shortestGap, longestGap;
    std::optional<double> averageGap;
};

struct RoundsResult {
    std::vector<Round> rounds;        // by date, route (in the order given), due time
    std::vector<RouteSummary> routes; // one per route given, same order
    std::vector<MarkSummary> marks;   // per route its marks in route order, each once
    QStringList unusable; // names of routes whose definition gives no shift (not counted)
};

// The span of stored days whose touches can count for rounds dated first to last: a shift
// may end on the day after it starts.
std::pair<QDate, QDate> touchDays(const QDate& first, const QDate& last);

// Rounds dated first to last of the given routes, from touches fetched for touchDays().
RoundsResult computeRounds(const std::vector<store::Route>& routes,
                           const store::TouchBatch& touches, const QDate& first, const QDate& last,
                           const WallTime& now);

} // namespace kordan::rounds
