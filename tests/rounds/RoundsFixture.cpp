/*
 * Builds the rounds tests' inputs from short texts and reads the rounds rules a second,
 * independent way, so that the output of computeRounds can be checked against it. readRules goes
 * day by day and route by route, opening a window at each due time until the shift ends or now is
 * passed, and looks at every touch for every window. It also gathers, per route and mark, the
 * touches of rounds that have ended, for the gap statistics. All times become minutes since
 * 01.01.2000, so shifts across midnight compare as plain integers. expectSame then compares a
 * RoundsResult with that reading field by field through gtest, and statusName gives readable names
 * for the status comparisons.
 */
#include "RoundsFixture.h"

#include <gtest/gtest.h>
#include <map>

namespace kordan::test {

using rounds::RoundStatus;

// The text must be "dd.MM.yyyy". Any other form gives an invalid QDate, which no day comparison
// matches.
QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

namespace {

// Reads fixed positions with no check. "09:15" gives 9*60+15 = 555, and "8:00" would be misread.
int minuteOf(const char* hhnn) {
    const QString t = QString::fromLatin1(hhnn);
    return t.left(2).toInt() * 60 + t.mid(3, 2).toInt();
}

// Minutes since 01.01.2000 00:00 by calendar arithmetic, written apart from the code under
// test.
long long stamp(const QDate& d, int minute) {
    // For example, 02.01.2000 at 08:00 gives 1*1440 + 480 = 1920.
    return QDate(2000, 1, 1).daysTo(d) * 1440LL + minute;
}

QString hhnn(long long stampValue) {
    // The day is dropped: 1920 becomes 480, which is "08:00". Adding 1440 before the second modulo
    // keeps a negative stamp within 0..1439.
    const int m = int(((stampValue % 1440) + 1440) % 1440);
    return QString::asprintf("%02d:%02d", m / 60, m % 60);
}

} // namespace

rounds::WallTime at(const char* date, const char* time) {
    return {day(date), minuteOf(time)};
}

// ERDs and marks are each stored once, in the order they first appear, and each touch refers to
// them by index. For example, touches on A, B, A give marks [A, B] and mark indexes 0, 1, 0.
store::TouchBatch batchOf(const std::vector<TouchText>& touches) {
    store::TouchBatch b;
    for (const TouchText& t : touches) {
        const QString erd = QString::fromLatin1(t.erd), mark = QString::fromLatin1(t.mark);
        if (!b.erds.contains(erd))
            b.erds << erd;
        if (!b.marks.contains(mark))
            b.marks << mark;
        // indexOf runs after the append above, so it always finds the entry.
        b.touches.push_back({int(b.erds.indexOf(erd)), int(b.marks.indexOf(mark)),
                             day(t.date).toJulianDay(), minuteOf(t.time)});
    }
    return b;
}

// The fields are copied without any check, so tests can build unusable routes on purpose.
store::Route route(const char* name, const QStringList& marks, const char* start, const char* end,
                   int interval, bool ordered, int weekdays, const QStringList& erds) {
    store::Route r;
    r.name = QString::fromUtf8(name);
    r.marks = marks;
    r.shiftStart = QString::fromLatin1(start);
    r.shiftEnd = QString::fromLatin1(end);
    r.intervalMinutes = interval;
    r.ordered = ordered;
    r.weekdays = weekdays;
    r.erds = erds;
    return r;
}

ExpectedResult readRules(const std::vector<store::Route>& routes, const store::TouchBatch& batch,
                         const QDate& first, const QDate& last, const rounds::WallTime& nowTime) {
    ExpectedResult out;
    const long long now = stamp(nowTime.date, nowTime.minute);
    // final is true only when the touch's round had ended by now. Touches in a round under way are
    // left out of the gap figures.
    struct Seen {
        long long time;
        bool final;
    };
    std::vector<std::map<QString, std::vector<Seen>>> perMark(routes.size());
    for (size_t r = 0; r < routes.size(); ++r)
        out.routes.emplace_back().route = int(r);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        for (size_t r = 0; r < routes.size(); ++r) {
            const store::Route& route = routes[r];
            // Bit 0 is Monday and bit 6 is Sunday, because dayOfWeek runs from 1 to 7.
            if (!(route.weekdays & (1 << (d.dayOfWeek() - 1))))
                continue;
            const int startMinute = store::minuteOfDay(route.shiftStart);
            const int endMinute = store::minuteOfDay(route.shiftEnd);
            const long long s = stamp(d, startMinute);
            // An end that is not after the start falls on the next day. So 22:00–06:00 on 12.12
            // ends at 06:00 on 13.12, and 08:00–08:00 is a full 24 hours.
            const long long e =
                endMinute > startMinute ? stamp(d, endMinute) : stamp(d.addDays(1), endMinute);
            for (long long due = s; due < e; due += route.intervalMinutes) {
                // A round due exactly at now is still listed, and it is under way; later rounds
                // are not listed.
                if (due > now)
                    break;
                // The last window is cut at the shift's end. For 08:00–09:30 with a 60-minute
                // interval, the second round is 09:00–09:30.
                const long long end = std::min(due + route.intervalMinutes, e);
                const bool underWay = now < end;
                ExpectedRound x{int(r), d, hhnn(due), hhnn(end), RoundStatus::Missed,
                                {},     0, {},        {},        {}};
                std::map<QString, long long> firstOf;
                long long lo = 0, hi = 0;
                std::vector<std::pair<long long, QString>> erds;
                for (const store::StoredTouch& t : batch.touches) {
                    const QString mark = batch.marks[t.mark], erd = batch.erds[t.erd];
                    const long long when = stamp(QDate::fromJulianDay(t.day), t.minute);
                    // A touch counts only when its mark is on the route, its ERD is allowed (an
                    // empty list allows any ERD), and its time falls in the half-open window [due,
                    // end). A touch at end therefore belongs to the next round.
                    if (!route.marks.contains(mark) ||
                        (!route.erds.isEmpty() && !route.erds.contains(erd)) || when < due ||
                        when >= end)
                        continue;
                    // The first counted touch sets both bounds, since lo and hi start at zero.
                    lo = x.touches == 0 ? when : std::min(lo, when);
                    hi = x.touches == 0 ? when : std::max(hi, when);
                    ++x.touches;
                    // The earliest touch of each mark is kept, because order is judged on first
                    // touches alone.
                    if (!firstOf.count(mark) || when < firstOf[mark])
                        firstOf[mark] = when;
                    erds.emplace_back(when, erd);
                    perMark[r][mark].push_back({when, !underWay});
                }
                if (x.touches > 0) {
                    x.first = hhnn(lo);
                    x.last = hhnn(hi);
                }
                // Sorting by time, with the ERD name as a tie-break, lists ERDs in the order they
                // were first used, each only once.
                std::sort(erds.begin(), erds.end());
                for (const auto& e : erds)
                    if (!x.erds.contains(e.second))
                        x.erds << e.second;
                // A round under way takes that status whatever touches it already has.
                if (underWay) {
                    x.status = RoundStatus::UnderWay;
                } else if (x.touches > 0) {
                    // Missing marks follow route order, and a mark that appears twice on the route
                    // is listed once.
                    for (const QString& m : route.marks)
                        if (!firstOf.count(m) && !x.missing.contains(m))
                            x.missing << m;
                    bool inOrder = true;
                    // Order is checked only when no mark is missing. A mark's first touch may
                    // share a minute with the one before it and still count as in order.
                    for (int i = 1; i < route.marks.size() && x.missing.isEmpty(); ++i)
                        inOrder = inOrder && firstOf[route.marks[i - 1]] <= firstOf[route.marks[i]];
                    // A round with no touches keeps its starting status of Missed.
                    x.status = !x.missing.isEmpty()        ? RoundStatus::Incomplete
                               : !route.ordered || inOrder ? RoundStatus::Done
                                                           : RoundStatus::OutOfOrder;
                }
                rounds::RouteSummary& sum = out.routes[r];
                // due counts every listed round except the one under way.
                sum.due += x.status != RoundStatus::UnderWay;
                sum.done += x.status == RoundStatus::Done;
                sum.incomplete += x.status == RoundStatus::Incomplete;
                sum.outOfOrder += x.status == RoundStatus::OutOfOrder;
                sum.missed += x.status == RoundStatus::Missed;
                out.rounds.push_back(x);
            }
        }
    }
    for (size_t r = 0; r < routes.size(); ++r) {
        QStringList seen;
        // Mark summaries follow route order, one per distinct mark.
        for (const QString& m : routes[r].marks) {
            if (seen.contains(m))
                continue;
            seen << m;
            std::vector<long long> times;
            for (const Seen& s : perMark[r][m])
                if (s.final)
                    times.push_back(s.time);
            std::sort(times.begin(), times.end());
            rounds::MarkSummary sum;
            sum.route = int(r);
            sum.mark = m;
            sum.touches = int(times.size());
            // Gaps need at least two touches. For 08:00, 08:30 and 09:15, the gaps are 30 and 45,
            // and the average is (555 - 480) / 2 = 37.5.
            if (times.size() > 1) {
                // lo starts far above any gap within the two weeks a test covers, so the first gap
                // replaces it.
                long long lo = 1 << 30, hi = 0;
                for (size_t i = 1; i < times.size(); ++i) {
                    lo = std::min(lo, times[i] - times[i - 1]);
                    hi = std::max(hi, times[i] - times[i - 1]);
                }
                sum.shortestGap = int(lo);
                sum.longestGap = int(hi);
                sum.averageGap = double(times.back() - times.front()) / double(times.size() - 1);
            }
            out.marks.push_back(sum);
        }
    }
    return out;
}

// Statuses are compared through these names so that a failure prints words. "?" covers any value
// outside the five enumerators.
const char* statusName(RoundStatus s) {
    switch (s) {
    case RoundStatus::Done:
        return "done";
    case RoundStatus::OutOfOrder:
        return "out of order";
    case RoundStatus::Incomplete:
        return "incomplete";
    case RoundStatus::Missed:
        return "missed";
    case RoundStatus::UnderWay:
        return "under way";
    }
    return "?";
}

void expectSame(const rounds::RoundsResult& got, const ExpectedResult& want) {
    // The sizes are asserted first, so the loops below index both sides within range; ASSERT_EQ
    // returns from this function on failure.
    ASSERT_EQ(got.rounds.size(), want.rounds.size());
    for (size_t i = 0; i < want.rounds.size(); ++i) {
        const rounds::Round& g = got.rounds[i];
        const ExpectedRound& w = want.rounds[i];
        SCOPED_TRACE(QString("round %1: route %2, %3 %4")
                         .arg(i)
                         .arg(w.route)
                         .arg(w.date.toString("dd.MM.yyyy"), w.start)
                         .toStdString());
        EXPECT_EQ(g.route, w.route);
        EXPECT_EQ(g.date, w.date);
        EXPECT_EQ(g.start.timeText(), w.start);
        EXPECT_EQ(g.end.timeText(), w.end);
        EXPECT_STREQ(statusName(g.status), statusName(w.status));
        EXPECT_EQ(g.missing, w.missing);
        EXPECT_EQ(g.touches, w.touches);
        // A round without touches has no firstTouch, and that compares equal to the expected empty
        // text.
        EXPECT_EQ(g.firstTouch ? g.firstTouch->timeText() : QString(), w.first);
        EXPECT_EQ(g.lastTouch ? g.lastTouch->timeText() : QString(), w.last);
        EXPECT_EQ(g.erds, w.erds);
    }
    ASSERT_EQ(got.routes.size(), want.routes.size());
    for (size_t i = 0; i < want.routes.size(); ++i) {
        const rounds::RouteSummary &g = got.routes[i], &w = want.routes[i];
        // The counts are compared as one tuple, so a single failure shows all of them side by
        // side.
        EXPECT_EQ(std::tuple(g.route, g.due, g.done, g.incomplete, g.outOfOrder, g.missed),
                  std::tuple(w.route, w.due, w.done, w.incomplete, w.outOfOrder, w.missed))
            << "route " << i;
    }
    ASSERT_EQ(got.marks.size(), want.marks.size());
    for (size_t i = 0; i < want.marks.size(); ++i) {
        const rounds::MarkSummary &g = got.marks[i], &w = want.marks[i];
        SCOPED_TRACE(("mark " + w.mark).toStdString());
        EXPECT_EQ(g.route, w.route);
        EXPECT_EQ(g.mark, w.mark);
        EXPECT_EQ(g.touches, w.touches);
        EXPECT_EQ(g.shortestGap, w.shortestGap);
        EXPECT_EQ(g.longestGap, w.longestGap);
        // The average must be present or absent on both sides before its value is compared.
        ASSERT_EQ(g.averageGap.has_value(), w.averageGap.has_value());
        if (w.averageGap) {
            EXPECT_DOUBLE_EQ(*g.averageGap, *w.averageGap);
        }
    }
}

} // namespace kordan::test
