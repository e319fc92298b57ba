// The rules of rounds control, case by case: each case states what the rules give by hand,
// and the same case is also read by the test's own straight reading of the rules
// (RoundsFixture), so a fault in either shows.
#include "RoundsFixture.h"
#include "support/ScopedTimeZone.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace kordan::rounds {
namespace {

using test::at;
using test::batchOf;
using test::day;
using test::route;
using test::TouchText;

// The bits follow the weekdays mask that readRules reads, with Monday in bit 0.
constexpr int Monday = 1 << 0, Sunday = 1 << 6;
// The marks of the test routes, in walking order.
const QStringList ABC = {"0000000A", "0000000B", "0000000C"};

// One expected round. missing defaults to empty, so most cases give only date, times and status.
struct Want {
    const char* date;
    const char* start;
    const char* end;
    RoundStatus status;
    QStringList missing = {};
};

// One case: a route, its touches, the first and last report days, now, and the rounds expected, in
// the order computeRounds lists them.
struct Case {
    const char* name;
    store::Route route;
    std::vector<TouchText> touches;
    const char* first;
    const char* last;
    WallTime now;
    std::vector<Want> rounds;
};

// 14.12.2026 is a Monday; the route walks A, B, C from 08:00 to 10:00, a round an hour.
store::Route day8to10(bool ordered = true, int weekdays = store::AllWeekdays,
                      const QStringList& erds = {}) {
    return route("День", ABC, "08:00", "10:00", 60, ordered, weekdays, erds);
}

std::vector<TouchText> walk(const char* date, const char* a, const char* b, const char* c,
                            const char* erd = "00A1F3") {
    // Three touches of A, B and C on one ERD and one date. The times may be given out of order to
    // test ordering.
    return {{erd, "0000000A", date, a}, {erd, "0000000B", date, b}, {erd, "0000000C", date, c}};
}

std::vector<Case> cases() {
    // By 20:00 on the only report day, every round of an 08:00–10:00 shift has ended, so none is
    // under way.
    const WallTime evening = at("14.12.2026", "20:00");
    using S = RoundStatus;
    return {
        {"in order, then a round without touches",
         day8to10(),
         walk("14.12.2026", "08:05", "08:10", "08:20"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Done}, {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"out of order when binding",
         day8to10(),
         walk("14.12.2026", "08:05", "08:30", "08:20"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::OutOfOrder},
          {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"any order when not binding",
         day8to10(false),
         walk("14.12.2026", "08:25", "08:10", "08:05"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Done}, {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"the same minute counts as in order",
         day8to10(),
         walk("14.12.2026", "08:05", "08:07", "08:07"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Done}, {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"all in one minute",
         day8to10(),
         walk("14.12.2026", "08:05", "08:05", "08:05"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Done}, {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"a mark missing, listed in route order",
         day8to10(),
         {{"00A1F3", "0000000C", "14.12.2026", "08:05"},
          {"00A1F3", "0000000C", "14.12.2026", "08:06"}},
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Incomplete, {"0000000A", "0000000B"}},
          {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"a touch at a window's end belongs to the next round",
         day8to10(),
         walk("14.12.2026", "09:00", "08:10", "08:20"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Incomplete, {"0000000A"}},
          {"14.12.2026", "09:00", "10:00", S::Incomplete, {"0000000B", "0000000C"}}}},
        {"a touch at the shift's end counts for no round",
         day8to10(),
         walk("14.12.2026", "10:00", "10:00", "10:00"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Missed},
          {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"an ERD not allowed counts for nothing",
         day8to10(true, store::AllWeekdays, {"00A1F4"}),
         walk("14.12.2026", "08:05", "08:10", "08:20"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Missed},
          {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"the allowed ERD counts beside one that is not",
         day8to10(true, store::AllWeekdays, {"00A1F4"}),
         [] {
             auto t = walk("14.12.2026", "08:05", "08:10", "08:20");
             // Only this touch of B comes from the allowed ERD, so B alone counts in the 08:00
             // round and A and C are missing.
             t.push_back({"00A1F4", "0000000B", "14.12.2026", "08:40"});
             return t;
         }(),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Incomplete, {"0000000A", "0000000C"}},
          {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"a mark not on the route counts for nothing",
         day8to10(),
         {{"00A1F3", "000000FF", "14.12.2026", "08:05"}},
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Missed},
          {"14.12.2026", "09:00", "10:00", S::Missed}}},
        {"a shift over midnight belongs to the day it starts",
         route("Ночь", ABC, "22:00", "06:00", 120),
         walk("13.12.2026", "00:10", "00:20", "00:30"),
         "12.12.2026",
         "12.12.2026",
         at("13.12.2026", "12:00"),
         {{"12.12.2026", "22:00", "00:00", S::Missed},
          {"12.12.2026", "00:00", "02:00", S::Done},
          {"12.12.2026", "02:00", "04:00", S::Missed},
          {"12.12.2026", "04:00", "06:00", S::Missed}}},
        {"the last round ends with the shift",
         route("Коротко", ABC, "08:00", "09:30", 60),
         walk("14.12.2026", "09:10", "09:20", "09:29"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Missed}, {"14.12.2026", "09:00", "09:30", S::Done}}},
        {"no shift on a day the route does not apply",
         day8to10(true, Monday),
         [] {
             // The route applies on Mondays only, so the Sunday walk before the Monday 14.12.2026
             // must count for nothing.
             auto t = walk("13.12.2026", "08:05", "08:10", "08:20"); // a Sunday
             // The Monday walk falls in 09:xx, so the 09:00 round is done while the 08:00 round
             // has no touch.
             auto m = walk("14.12.2026", "09:05", "09:10", "09:20");
             t.insert(t.end(), m.begin(), m.end());
             return t;
         }(),
         "13.12.2026",
         "14.12.2026",
         evening,
         {{"14.12.2026", "08:00", "09:00", S::Missed}, {"14.12.2026", "09:00", "10:00", S::Done}}},
        {"the night after a day off is no shift of the next day",
         route("Ночь", ABC, "22:00", "06:00", 480, true, Sunday),
         walk("14.12.2026", "01:00", "02:00", "03:00"),
         "14.12.2026",
         "14.12.2026",
         evening,
         {}},
        {"a shift under way: a round begun is under way, later ones are not listed",
         route("Смена", ABC, "08:00", "12:00", 60),
         walk("14.12.2026", "09:05", "09:06", "09:07"),
         "14.12.2026",
         "14.12.2026",
         at("14.12.2026", "09:30"),
         {{"14.12.2026", "08:00", "09:00", S::Missed},
          {"14.12.2026", "09:00", "10:00", S::UnderWay}}},
        {"now at a due time: that round has begun, the one before has ended",
         route("Смена", ABC, "08:00", "12:00", 60),
         walk("14.12.2026", "08:05", "08:06", "08:07"),
         "14.12.2026",
         "14.12.2026",
         at("14.12.2026", "09:00"),
         {{"14.12.2026", "08:00", "09:00", S::Done},
          {"14.12.2026", "09:00", "10:00", S::UnderWay}}},
        {"a round due later than now is not listed",
         day8to10(),
         {},
         "14.12.2026",
         "14.12.2026",
         at("14.12.2026", "07:59"),
         {}},
        {"a shift of 24 hours when the end equals the start",
         route("Сутки", ABC, "08:00", "08:00", 720),
         walk("15.12.2026", "07:00", "07:10", "07:59"),
         "14.12.2026",
         "14.12.2026",
         at("16.12.2026", "00:00"),
         {{"14.12.2026", "08:00", "20:00", S::Missed}, {"14.12.2026", "20:00", "08:00", S::Done}}},
    };
}

// Each case is checked twice: against the rounds written by hand, and against readRules. The
// second check also covers touch counts, ERDs and summaries that the table does not state.
TEST(RoundsRules, TableOfCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const store::TouchBatch batch = batchOf(c.touches);
        const RoundsResult got = computeRounds({c.route}, batch, day(c.first), day(c.last), c.now);
        // Asserted, not expected, so a wrong count stops the case before the loop indexes past the
        // end.
        ASSERT_EQ(got.rounds.size(), c.rounds.size());
        for (size_t i = 0; i < c.rounds.size(); ++i) {
            const Want& w = c.rounds[i];
            SCOPED_TRACE(w.start);
            EXPECT_EQ(got.rounds[i].date, day(w.date));
            EXPECT_EQ(got.rounds[i].start.timeText(), QString::fromLatin1(w.start));
            EXPECT_EQ(got.rounds[i].end.timeText(), QString::fromLatin1(w.end));
            EXPECT_STREQ(test::statusName(got.rounds[i].status), test::statusName(w.status));
            EXPECT_EQ(got.rounds[i].missing, w.missing);
        }
        test::expectSame(got, test::readRules({c.route}, batch, day(c.first), day(c.last), c.now));
    }
}

// Summer time begins on 29.03.2026 and ends on 25.10.2026 in Berlin: wall-clock minutes keep
// every round of those nights, the hour that does not exist locally and the one that comes
// twice alike.
TEST(RoundsRules, SummerTimeDaysUnderAZoneWithSummerTime) {
    // The process time zone is switched for this test's scope, so local-time conversions would
    // feel the clock changes if the code used them.
    ScopedTimeZone zone("Europe/Berlin");
    // Three hourly rounds, the middle one covering 02:00–03:00. That hour does not exist in spring
    // and happens twice in autumn.
    const store::Route night = route("Ночь", ABC, "01:00", "04:00", 60);
    for (const char* date : {"29.03.2026", "25.10.2026"}) {
        SCOPED_TRACE(date);
        const store::TouchBatch batch = batchOf(walk(date, "02:10", "02:30", "02:59"));
        const RoundsResult got =
            computeRounds({night}, batch, day(date), day(date), at(date, "23:00"));
        // Three rounds on both days show that rounds follow wall-clock minutes, not elapsed time,
        // which would give two or four.
        ASSERT_EQ(got.rounds.size(), 3u);
        EXPECT_EQ(got.rounds[0].start.timeText(), "01:00");
        EXPECT_EQ(got.rounds[1].start.timeText(), "02:00");
        EXPECT_EQ(got.rounds[1].end.timeText(), "03:00");
        EXPECT_EQ(got.rounds[1].status, RoundStatus::Done);
        EXPECT_EQ(got.rounds[1].lastTouch->timeText(), "02:59");
        EXPECT_EQ(got.rounds[2].start.timeText(), "03:00");
        // Mark A is touched once, in a round that has ended, so it counts once.
        EXPECT_EQ(got.marks[0].touches, 1);
        test::expectSame(got,
                         test::readRules({night}, batch, day(date), day(date), at(date, "23:00")));
    }
    // Under way across the change: at 02:30 of the spring night the 02:00 round runs.
    const store::TouchBatch none;
    const RoundsResult running = computeRounds({night}, none, day("29.03.2026"), day("29.03.2026"),
                                               at("29.03.2026", "02:30"));
    // The 01:00 round has ended without touches and the 02:00 round is under way. The 03:00 round
    // is not yet due, so two rounds are listed.
    ASSERT_EQ(running.rounds.size(), 2u);
    EXPECT_EQ(running.rounds[1].status, RoundStatus::UnderWay);
    // The round under way is not counted as due, which leaves only the 01:00 round.
    EXPECT_EQ(running.routes[0].due, 1);
}

TEST(RoundsRules, GapsBetweenCountedTouchesOfAMark) {
    // The route is unordered, runs 08:00–12:00 with hourly rounds, and has marks A and B. At
    // 11:45, the 11:00 round is under way.
    const store::Route r = route("День", {"0000000A", "0000000B"}, "08:00", "12:00", 60, false);
    const store::TouchBatch batch = batchOf({
        {"00A1F3", "0000000A", "14.12.2026", "07:00"}, // before the shift: not counted
        {"00A1F3", "0000000A", "14.12.2026", "08:00"},
        {"00A1F4", "0000000A", "14.12.2026", "08:30"},
        {"00A1F3", "0000000A", "14.12.2026", "09:15"},
        {"00A1F3", "0000000A", "14.12.2026", "11:30"}, // in the round under way: not counted
        {"00A1F3", "0000000B", "14.12.2026", "08:40"},
    });
    const RoundsResult got =
        computeRounds({r}, batch, day("14.12.2026"), day("14.12.2026"), at("14.12.2026", "11:45"));
    ASSERT_EQ(got.marks.size(), 2u);
    EXPECT_EQ(got.marks[0].mark, "0000000A");
    // The counted touches of A are 08:00, 08:30 and 09:15, giving gaps of 30 and 45 and an average
    // of 75 / 2 = 37.5.
    EXPECT_EQ(got.marks[0].touches, 3);
    EXPECT_EQ(got.marks[0].shortestGap, 30);
    EXPECT_EQ(got.marks[0].longestGap, 45);
    EXPECT_DOUBLE_EQ(*got.marks[0].averageGap, 37.5);
    EXPECT_EQ(got.marks[1].touches, 1);
    EXPECT_FALSE(got.marks[1].shortestGap.has_value());
    // The 08:00 round's ERDs appear in order of first use: 00A1F3 at 08:00, then 00A1F4 at 08:30.
    EXPECT_EQ(got.rounds[0].erds, (QStringList{"00A1F3", "00A1F4"}));
    const RouteSummary& s = got.routes[0];
    // The 08:00 round has both marks, so it is done. The 09:00 round has only A, at 09:15, so it
    // is incomplete. The 10:00 round has no touch, so it is missed. The 11:00 round is under way,
    // which leaves three rounds due.
    EXPECT_EQ(std::tuple(s.due, s.done, s.incomplete, s.outOfOrder, s.missed),
              std::tuple(3, 1, 1, 0, 1));
    test::expectSame(got, test::readRules({r}, batch, day("14.12.2026"), day("14.12.2026"),
                                          at("14.12.2026", "11:45")));
}

TEST(RoundsRules, RoutesWithoutAShiftAreNamedAndNotCounted) {
    const std::vector<store::Route> routes = {
        route("Без меток", {}, "08:00", "10:00", 60),
        route("Неверное время", ABC, "8:00", "10:00", 60),
        route("Нулевой интервал", ABC, "08:00", "10:00", 0),
        route("Годный", ABC, "08:00", "10:00", 120),
    };
    const RoundsResult got =
        computeRounds(routes, {}, day("14.12.2026"), day("14.12.2026"), at("15.12.2026", "00:00"));
    // Routes with no marks, a time not in "hh:nn" form, or a zero interval are listed by name and
    // give no rounds.
    EXPECT_EQ(got.unusable, (QStringList{"Без меток", "Неверное время", "Нулевой интервал"}));
    ASSERT_EQ(got.rounds.size(), 1u);
    // The usable route spans 08:00–10:00 with a 120-minute interval, so it has a single round.
    EXPECT_EQ(got.rounds[0].route, 3);
    // The first route is unusable and keeps a summary with nothing due.
    EXPECT_EQ(got.routes[0].due, 0);
}

// Many touches at random over a fortnight on routes of every kind, against the straight
// reading of the rules: each status, overnight shifts, ERD lists, weekdays, a mark twice.
TEST(RoundsRules, RandomTouchesAgreeWithTheStraightReading) {
    const char* markNames[] = {"0000000A", "0000000B", "0000000C", "0000000D", "0000000E"};
    // The routes cover an overnight shift; 0x1F, Monday to Friday, without binding order; 0x55,
    // Monday, Wednesday, Friday and Sunday, over a full day with an ERD list; and a mark twice.
    // The last route, with a 7-minute interval over 06:30–07:00, ends on a round clipped to
    // 06:58–07:00.
    const std::vector<store::Route> routes = {
        route("Ночь", {"0000000A", "0000000B", "0000000C"}, "22:00", "06:00", 90),
        route("День", {"0000000C", "0000000D"}, "08:00", "20:00", 45, false, 0x1F),
        route("Допуск", {"0000000E", "0000000A"}, "00:00", "00:00", 180, true, 0x55,
              {"00A1F4", "00A1F5"}),
        route("Дважды", {"0000000A", "0000000B", "0000000A"}, "06:30", "07:00", 7),
    };
    const char* erds[] = {"00A1F3", "00A1F4", "00A1F5"};
    // A fixed seed gives the same touches on every run, so a disagreement can be reproduced.
    QRandomGenerator rng(23);
    std::vector<std::string> texts; // reserved whole: the touches point into it
    std::vector<TouchText> touches;
    texts.reserve(3000 * 2);
    for (int i = 0; i < 3000; ++i) {
        // bounded(16) gives 0 to 15, so dates run from 01.12 to 16.12. Some touches fall outside
        // the report days 02.12–14.12, and some on mornings that end overnight shifts.
        const QDate d = day("01.12.2026").addDays(rng.bounded(16));
        texts.push_back(d.toString("dd.MM.yyyy").toStdString());
        texts.push_back(
            QString::asprintf("%02d:%02d", rng.bounded(24), rng.bounded(60)).toStdString());
    }
    // The touches are built only after every text exists, and the reserve above means no push_back
    // moved the strings their pointers refer to.
    for (int i = 0; i < 3000; ++i)
        touches.push_back({erds[rng.bounded(3)], markNames[rng.bounded(5)],
                           texts[size_t(2 * i)].c_str(), texts[size_t(2 * i + 1)].c_str()});
    // One now falls after all report days, so every round has ended. The other falls inside the
    // range, so rounds under way and unlisted later rounds are checked as well.
    for (const WallTime now : {at("20.12.2026", "00:00"), at("10.12.2026", "23:15")}) {
        const store::TouchBatch batch = batchOf(touches);
        const RoundsResult got =
            computeRounds(routes, batch, day("02.12.2026"), day("14.12.2026"), now);
        int seen[5] = {};
        for (const Round& r : got.rounds)
            ++seen[int(r.status)];
        // The first four status values of the enumeration must each occur for both values of now,
        // so the random touches keep exercising them.
        for (int s = 0; s < 4; ++s)
            EXPECT_GT(seen[s], 0) << "no round " << test::statusName(RoundStatus(s));
        // The whole result, every round, route summary and mark summary, must match the straight
        // reading.
        test::expectSame(got,
                         test::readRules(routes, batch, day("02.12.2026"), day("14.12.2026"), now));
    }
}

} // namespace
} // namespace kordan::rounds
