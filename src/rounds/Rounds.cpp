/*
 * Works out each route's due rounds in a span of days and how each was walked. A Plan is built per
 * route; each stored touch is matched through its mark number to the routes carrying that mark,
 * placed in a round by roundAt and recorded by count. Rounds are then walked by day, route and due
 * time up to now, each ended one getting its status and adding to its route's totals. Mark
 * summaries come last and use only touches of those ended rounds. All per-round arrays of a Plan
 * are indexed by day * perShift + k.
 */
#include "rounds/Rounds.h"

#include "store/RoundTouches.h"

#include <QHash>
#include <algorithm>
#include <climits>

namespace kordan::rounds {

namespace {

constexpr int DayMinutes = 24 * 60;
// Marks a round or mark with no touch yet; since it exceeds every real minute, std::min with a
// touch minute always yields the touch.
constexpr int Never = INT_MAX;

// A route made ready for counting: its shift in minutes, its distinct marks, and the rounds
// of every day of the span (minutes counted from the span's first day at 00:00).
struct Plan {
    // perShift is the rounds per shift, rounded up: a 480-minute shift at a 90-minute interval
    // gives (480 + 89) / 90 = 6 rounds, the last window only 30 minutes long.
    int start = 0, length = 0, interval = 1, perShift = 0;
    bool usable = false;
    bool ordered = false;
    std::vector<int> order;     // per route position: the index of its mark in marks
    QStringList marks;          // distinct mark numbers in route order
    std::vector<char> erdOk;    // per batch ERD; empty: any ERD
    std::vector<char> shiftDay; // per day of the span: the route has a shift
    // Per round (day * perShift + k): first counted touch of each mark, then the rest.
    std::vector<int> firstOfMark;
    struct State {
        int touches = 0, first = Never, last = Never;
        std::vector<std::pair<int, int>> erds; // (batch ERD, its first touch)
    };
    std::vector<State> rounds;
    std::vector<std::vector<std::pair<int, int>>> markTouches; // per mark: (minute, round)
};

// Unreadable times, no marks, or an interval below 1 or longer than the shift leave usable false
// and every array empty, so callers must skip such plans before indexing them.
Plan plan(const store::Route& route, const QDate& first, int days) {
    Plan p;
    p.start = store::minuteOfDay(route.shiftStart.trimmed());
    const int end = store::minuteOfDay(route.shiftEnd.trimmed());
    if (p.start < 0 || end < 0 || route.marks.isEmpty())
        return p;
    p.length = store::shiftMinutes(p.start, end);
    p.interval = route.intervalMinutes;
    if (p.interval < 1 || p.interval > p.length)
        return p;
    p.usable = true;
    p.ordered = route.ordered;
    p.perShift = (p.length + p.interval - 1) / p.interval;
    // A mark listed twice on the route is stored once in marks, while order keeps one entry per
    // route position pointing at it.
    for (const QString& m : route.marks) {
        qsizetype i = p.marks.indexOf(m);
        if (i < 0) {
            i = p.marks.size();
            p.marks << m;
        }
        p.order.push_back(int(i));
    }
    p.shiftDay.resize(size_t(days));
    // Bit 0 of weekdays is Monday, since dayOfWeek counts 1 for Monday to 7 for Sunday.
    for (int d = 0; d < days; ++d)
        p.shiftDay[size_t(d)] = (route.weekdays >> (first.addDays(d).dayOfWeek() - 1)) & 1;
    p.rounds.resize(size_t(days) * size_t(p.perShift));
    // One flat array: the slot of mark m in round i is i * marks.size() + m.
    p.firstOfMark.assign(p.rounds.size() * size_t(p.marks.size()), Never);
    p.markTouches.resize(size_t(p.marks.size()));
    return p;
}

// The round of the route whose window holds minute t (from the span's start), or -1.
int roundAt(const Plan& p, int t, int days) {
    // The previous day is also tried because a shift that starts there can run past midnight:
    // start 22:00, length 480, t = 1560 (day 1, 02:00) misses day 1 but gives offset 240 on day 0.
    const int day = t / DayMinutes;
    for (int d : {day, day - 1}) {
        if (d < 0 || d >= days || !p.shiftDay[size_t(d)])
            continue;
        const int offset = t - (d * DayMinutes + p.start);
        if (offset >= 0 && offset < p.length)
            return d * p.perShift + offset / p.interval;
    }
    return -1;
}

// Keeps each round's counts, first and last minute, each mark's earliest minute and each ERD with
// its earliest touch; markTouches feeds the gap summaries later.
void count(Plan& p, int round, int mark, int erd, int t) {
    Plan::State& s = p.rounds[size_t(round)];
    ++s.touches;
    s.first = s.touches == 1 ? t : std::min(s.first, t);
    s.last = s.touches == 1 ? t : std::max(s.last, t);
    int& f = p.firstOfMark[size_t(round) * size_t(p.marks.size()) + size_t(mark)];
    f = std::min(f, t);
    auto it = std::find_if(s.erds.begin(), s.erds.end(), [&](auto& e) { return e.first == erd; });
    if (it == s.erds.end())
        s.erds.emplace_back(erd, t);
    else
        it->second = std::min(it->second, t);
    p.markTouches[size_t(mark)].emplace_back(t, round);
}

// Order is judged by comparing each route position's first-touch minute with the position before;
// the strict less-than lets equal minutes pass as in order.
RoundStatus statusOf(const Plan& p, const Plan::State& s, const int* firstOfMark) {
    if (s.touches == 0)
        return RoundStatus::Missed;
    for (int m = 0; m < p.marks.size(); ++m)
        if (firstOfMark[m] == Never)
            return RoundStatus::Incomplete;
    for (size_t i = 1; p.ordered && i < p.order.size(); ++i)
        if (firstOfMark[p.order[i]] < firstOfMark[p.order[i - 1]])
            return RoundStatus::OutOfOrder;
    return RoundStatus::Done;
}

} // namespace

WallTime WallTime::fromCount(qint64 minutes) {
    // Floors for negative counts too: -1 gives day -1 and minute 1439.
    const qint64 day = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    return {QDate::fromJulianDay(day), int(minutes - day * 1440)};
}

// Needs minute within 0 to 1439: 605 gives digits 1, 0, 0, 5, that is "10:05".
QString WallTime::timeText() const {
    // Built by hand: a year's report formats hundreds of thousands of these.
    const QChar text[] = {QChar(u'0' + minute / 600), QChar(u'0' + minute / 60 % 10), u':',
                          QChar(u'0' + minute % 60 / 10), QChar(u'0' + minute % 10)};
    return QString(text, 5);
}

std::pair<QDate, QDate> touchDays(const QDate& first, const QDate& last) {
    // One day past last, for the end of an overnight shift begun on last.
    return {first, last.addDays(1)};
}

RoundsResult computeRounds(const std::vector<store::Route>& routes, const store::TouchBatch& batch,
                           const QDate& first, const QDate& last, const WallTime& now) {
    RoundsResult out;
    // An invalid first or a last before first gives no days, so no rounds are listed.
    const int days = first.isValid() && last >= first ? int(first.daysTo(last)) + 1 : 0;
    const qint64 base = first.isValid() ? first.toJulianDay() : 0;
    std::vector<Plan> plans;
    plans.reserve(routes.size());
    for (const store::Route& r : routes) {
        plans.push_back(plan(r, first, days));
        if (!plans.back().usable)
            out.unusable << r.name;
    }

    // Which routes, and which of their marks, each stored mark number stands for.
    QHash<QString, int> markIndex;
    // Maps batch mark numbers to their indexes, which touches carry; onRoutes then lists per batch
    // mark every (route, mark in plan) pair it stands for.
    for (int i = 0; i < batch.marks.size(); ++i)
        markIndex.insert(batch.marks[i], i);
    std::vector<std::vector<std::pair<int, int>>> onRoutes(size_t(batch.marks.size()));
    for (size_t r = 0; r < plans.size(); ++r) {
        Plan& p = plans[r];
        if (!p.usable)
            continue;
        for (int m = 0; m < p.marks.size(); ++m)
            if (auto it = markIndex.constFind(p.marks[m]); it != markIndex.cend())
                onRoutes[size_t(*it)].emplace_back(int(r), m);
        // erdOk stays empty when the route names no ERDs, meaning any ERD counts.
        if (!routes[r].erds.isEmpty()) {
            p.erdOk.resize(size_t(batch.erds.size()));
            for (int e = 0; e < batch.erds.size(); ++e)
                p.erdOk[size_t(e)] = routes[r].erds.contains(batch.erds[e]);
        }
    }

    for (const store::StoredTouch& t : batch.touches) {
        // Minutes from the span's first midnight; the extra day after the span is kept for
        // overnight shifts of its last day.
        const qint64 at = (t.day - base) * DayMinutes + t.minute;
        if (at < 0 || at >= qint64(days + 1) * DayMinutes)
            continue;
        for (const auto& [r, m] : onRoutes[size_t(t.mark)]) {
            Plan& p = plans[size_t(r)];
            if (!p.erdOk.empty() && !p.erdOk[size_t(t.erd)])
                continue;
            if (const int round = roundAt(p, int(at), days); round >= 0)
                count(p, round, m, t.erd, int(at));
        }
    }

    const qint64 nowAt = now.count() - base * DayMinutes;
    auto wall = [&](qint64 t) {
        return WallTime::fromCount(base * DayMinutes + t);
    };
    // Marks rounds whose window has ended; only their touches enter the mark summaries.
    std::vector<std::vector<char>> counted(plans.size()); // per round: final, so counted
    for (size_t r = 0; r < plans.size(); ++r) {
        out.routes.emplace_back().route = int(r);
        counted[r].resize(plans[r].rounds.size());
    }
    for (int d = 0; d < days; ++d) {
        for (size_t r = 0; r < plans.size(); ++r) {
            const Plan& p = plans[r];
            if (!p.usable || !p.shiftDay[size_t(d)])
                continue;
            const qint64 shiftStart = qint64(d) * DayMinutes + p.start;
            for (int k = 0; k < p.perShift; ++k) {
                const qint64 due = shiftStart + qint64(k) * p.interval;
                // Due times rise with k, so every later round of this shift is also after now.
                if (due > nowAt)
                    break;
                const int index = d * p.perShift + k;
                const Plan::State& s = p.rounds[size_t(index)];
                const int* firstOfMark = &p.firstOfMark[size_t(index) * size_t(p.marks.size())];
                // The last round's window is clipped at the shift's end.
                const qint64 end = std::min(due + p.interval, shiftStart + p.length);
                Round round;
                round.route = int(r);
                round.date = first.addDays(d);
                round.start = wall(due);
                round.end = wall(end);
                round.touches = s.touches;
                if (s.touches > 0) {
                    round.firstTouch = wall(s.first);
                    round.lastTouch = wall(s.last);
                }
                auto erds = s.erds;
                // ERDs ordered by their first touch, ties by ERD number text.
                std::sort(erds.begin(), erds.end(), [&](auto& a, auto& b) {
                    return a.second != b.second ? a.second < b.second
                                                : batch.erds[a.first] < batch.erds[b.first];
                });
                for (const auto& e : erds)
                    round.erds << batch.erds[e.first];
                // A round under way is listed but kept out of the counted set and the route's
                // totals.
                if (end > nowAt) {
                    round.status = RoundStatus::UnderWay;
                    out.rounds.push_back(std::move(round));
                    continue;
                }
                counted[r][size_t(index)] = 1;
                round.status = statusOf(p, s, firstOfMark);
                // Missing marks follow marks, the route order of each mark's first appearance.
                if (round.status == RoundStatus::Incomplete)
                    for (int m = 0; m < p.marks.size(); ++m)
                        if (firstOfMark[m] == Never)
                            round.missing << p.marks[m];
                RouteSummary& sum = out.routes[r];
                ++sum.due;
                switch (round.status) {
                case RoundStatus::Done:
                    ++sum.done;
                    break;
                case RoundStatus::OutOfOrder:
                    ++sum.outOfOrder;
                    break;
                case RoundStatus::Incomplete:
                    ++sum.incomplete;
                    break;
                case RoundStatus::Missed:
                    ++sum.missed;
                    break;
                case RoundStatus::UnderWay:
                    break;
                }
                out.rounds.push_back(std::move(round));
            }
        }
    }

    for (size_t r = 0; r < plans.size(); ++r) {
        Plan& p = plans[r];
        for (int m = 0; m < p.marks.size(); ++m) {
            MarkSummary sum;
            sum.route = int(r);
            sum.mark = p.marks[m];
            std::vector<int> times;
            // Touches from rounds under way are dropped so gaps cover ended rounds only.
            for (const auto& [t, round] : p.markTouches[size_t(m)])
                if (counted[r][size_t(round)])
                    times.push_back(t);
            std::sort(times.begin(), times.end());
            sum.touches = int(times.size());
            if (times.size() >= 2) {
                int shortest = INT_MAX, longest = 0;
                for (size_t i = 1; i < times.size(); ++i) {
                    shortest = std::min(shortest, times[i] - times[i - 1]);
                    longest = std::max(longest, times[i] - times[i - 1]);
                }
                sum.shortestGap = shortest;
                sum.longestGap = longest;
                // Mean gap is the whole span over the gap count: touches at 0, 30 and 90 give (90
                // - 0) / 2 = 45.
                sum.averageGap = double(times.back() - times.front()) / double(times.size() - 1);
            }
            out.marks.push_back(std::move(sum));
        }
    }
    return out;
}

} // namespace kordan::rounds
