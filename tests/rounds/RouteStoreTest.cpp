// Routes in the store: tables made by the first save only, the checks of a route, edits and
// deletion in one transaction each, another installation's store read and never written,
// texts as Windows-1251 bytes, the touches of a period in one SELECT.
#include "store/RouteStore.h"

#include "RoundsFixture.h"
#include "StoreFixture.h"
#include "rounds/RoundsRun.h"
#include "store/Database.h"
#include "store/RoundTouches.h"
#include "store/RouteTexts.h"
#include "store/StoreOpen.h"
#include "store/StoreTexts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

// The test's texts are written in UTF-8.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A store as the program makes it, with three registered marks and some events.
QString makeMainStore(const TempDir& dir) {
    // Three registered marks, one ERD and five events; the touches of 16.12 23:59 and 17.12 00:00
    // sit either side of midnight, and the last event has the unreadable time "bad".
    const QString path = dir.file("kordan.dbs");
    test::makeStore(path, {{"0000000A", "Gate"}, {"0000000B", "Store"}, {"0000000C", "Park"}},
                    {{"00A1F3", "Guard"}},
                    {{"00A1F3", "0000000A", "14.12.2026", "08:05"},
                     {"00A1F3", "0000000B", "15.12.2026", "08:10"},
                     {"00A1F3", "0000000C", "16.12.2026", "23:59"},
                     {"00A1F3", "0000000C", "17.12.2026", "00:00"},
                     {"00A1F3", "0000000C", "16.12.2026", "bad"}});
    return path;
}

// ReadWriteCreate unless readOnly; a failed open records the error text and returns the null
// pointer.
std::shared_ptr<Database> open(const QString& path, bool readOnly = false) {
    auto opened = Database::open(path, readOnly ? Database::Access::ReadOnly
                                                : Database::Access::ReadWriteCreate);
    EXPECT_TRUE(opened.db) << opened.error.toStdString();
    return opened.db;
}

Route night() {
    // A shift from 22:00 to 06:00 crossing midnight, 480 minutes long, with a 120-minute interval;
    // the order flag set, weekday mask 0x1F, and one allowed ERD.
    return test::route("Ночной обход", {"0000000B", "0000000A"}, "22:00", "06:00", 120, true, 0x1F,
                       {"00A1F3"});
}

// A snapshot of every table and index definition, to show later that nothing was added.
std::vector<std::vector<QByteArray>> schema(const QString& path) {
    RawDb raw(path);
    return raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name;");
}

TEST(RouteStore, TablesAreMadeByTheFirstSaveOnly) {
    TempDir dir;
    const QString path = makeMainStore(dir);
    const QByteArray before = test::fileBytes(path);
    const auto schemaBefore = schema(path);
    {
        auto db = open(path);
        EXPECT_FALSE(hasRouteTables(*db));
        const RoutesRead read = loadRoutes(*db);
        EXPECT_FALSE(read.failed);
        EXPECT_TRUE(read.routes.empty());
        // Fetching touches needs no route tables.
        EXPECT_FALSE(fetchTouches(*db, test::day("01.12.2026"), test::day("31.12.2026")).failed);
        Route bad = night();
        bad.marks = {};
        EXPECT_FALSE(saveRoute(*db, bad).ok);
        EXPECT_EQ(deleteRoute(*db, 1), u(texts::RouteMissing));
        // A report over the period runs on a store that has no routes at all.
        const rounds::RoundsReport report =
            rounds::runRounds(*db, {{},
                                    test::day("14.12.2026"),
                                    test::day("16.12.2026"),
                                    test::at("20.12.2026", "00:00")});
        EXPECT_FALSE(report.failed);
    }
    EXPECT_EQ(test::fileBytes(path), before) << "a store without routes was written";
    EXPECT_EQ(schema(path), schemaBefore);

    {
        auto db = open(path);
        // The first save that passes the checks is the one that creates the route tables.
        const RouteSaved saved = saveRoute(*db, night());
        ASSERT_TRUE(saved.ok) << saved.problem.toStdString();
        EXPECT_GT(saved.id, 0);
    }
    RawDb raw(path);
    // Ordered by name the three tables come as route_erds, route_marks, routes.
    const auto tables = raw.rows("SELECT sql FROM sqlite_master WHERE name LIKE 'route%' AND "
                                 "type='table' ORDER BY name;");
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0][0], "CREATE TABLE route_erds(route_id INTEGER NOT NULL, num_erd TEXT NOT "
                            "NULL, PRIMARY KEY(route_id, num_erd))");
    EXPECT_EQ(tables[1][0], "CREATE TABLE route_marks(route_id INTEGER NOT NULL, position INTEGER "
                            "NOT NULL, num_mark TEXT NOT NULL, PRIMARY KEY(route_id, position))");
    EXPECT_EQ(tables[2][0],
              "CREATE TABLE routes(route_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
              "ordered INTEGER NOT NULL, weekdays INTEGER NOT NULL, shift_start TEXT NOT NULL, "
              "shift_end TEXT NOT NULL, interval_min INTEGER NOT NULL)");
    // The name as Windows-1251 bytes, numbers as integers.
    const auto rows = raw.rows("SELECT name, typeof(ordered), ordered, weekdays, shift_start, "
                               "shift_end, typeof(interval_min), interval_min FROM routes;");
    ASSERT_EQ(rows.size(), 1u);
    // The name is kept as Windows-1251 bytes; the order flag is stored as the integer 1, the mask
    // 0x1F as 31 and the interval as the integer 120.
    const std::vector<QByteArray> want = {
        QByteArray("\xCD\xEE\xF7\xED\xEE\xE9 \xEE\xE1\xF5\xEE\xE4"),
        "integer",
        "1",
        "31",
        "22:00",
        "06:00",
        "integer",
        "120"};
    EXPECT_EQ(rows[0], want);
    // Positions count from 1 in the route's own order, so 0000000B comes before 0000000A as
    // night() lists them.
    EXPECT_EQ(raw.rows("SELECT position, num_mark FROM route_marks ORDER BY position;"),
              (std::vector<std::vector<QByteArray>>{{"1", "0000000B"}, {"2", "0000000A"}}));
    EXPECT_EQ(raw.rows("SELECT num_erd FROM route_erds;"),
              (std::vector<std::vector<QByteArray>>{{"00A1F3"}}));
}

TEST(RouteStore, ARouteWithAProblemChangesNothing) {
    TempDir dir;
    const QString path = makeMainStore(dir);
    // Each save opens its own connection, so the tables made by the first are found by the second.
    ASSERT_TRUE(saveRoute(*open(path), night()).ok);
    Route other = night();
    other.name = "Дневной обход";
    const RouteSaved second = saveRoute(*open(path), other);
    ASSERT_TRUE(second.ok);

    // Each case changes one thing in a valid route and names the exact problem; "name in use"
    // passes another letter case, so the name check ignores case and quotes the name as typed;
    // "7:00" lacks the leading zero; and 481 is refused because 22:00 to 06:00 is 480 minutes.
    const struct {
        const char* why;
        std::function<void(Route&)> change;
        QString problem;
    } cases[] = {
        {"empty name", [](Route& r) { r.name = "  "; }, u(texts::RouteNameEmpty)},
        {"name in use", [](Route& r) { r.name = "ночной ОБХОД"; },
         u(texts::RouteNameInUse).arg("ночной ОБХОД")},
        {"no marks", [](Route& r) { r.marks.clear(); }, u(texts::RouteNoMarks)},
        {"a mark twice", [](Route& r) { r.marks << "0000000B"; },
         u(texts::RouteMarkTwice).arg("0000000B")},
        {"a mark not registered", [](Route& r) { r.marks << "0000000F"; },
         u(texts::RouteMarkUnknown).arg("0000000F")},
        {"a quote in a mark", [](Route& r) { r.marks << "'; DROP TABLE routes; --"; },
         u(texts::RouteMarkUnknown).arg("'; DROP TABLE routes; --")},
        {"an ERD twice",
         [](Route& r) {
             // The same ERD twice in the route's list.
             r.erds = {"00A1F3", "00A1F3"};
         },
         u(texts::RouteErdTwice).arg("00A1F3")},
        {"an ERD Windows-1251 cannot hold", [](Route& r) { r.erds = {"00A1F☃"}; },
         u(texts::NotRepresentable).arg("☃")},
        {"no weekday", [](Route& r) { r.weekdays = 0; }, u(texts::RouteNoWeekdays)},
        {"start 7:00", [](Route& r) { r.shiftStart = "7:00"; },
         u(texts::RouteShiftStartBad).arg("7:00")},
        {"start 24:00", [](Route& r) { r.shiftStart = "24:00"; },
         u(texts::RouteShiftStartBad).arg("24:00")},
        {"end 06:60", [](Route& r) { r.shiftEnd = "06:60"; },
         u(texts::RouteShiftEndBad).arg("06:60")},
        {"end empty", [](Route& r) { r.shiftEnd = ""; }, u(texts::RouteShiftEndBad).arg("")},
        {"interval 0", [](Route& r) { r.intervalMinutes = 0; }, u(texts::RouteIntervalZero)},
        {"interval longer than the shift", [](Route& r) { r.intervalMinutes = 481; },
         u(texts::RouteIntervalLong).arg(481).arg(480)},
        {"a name Windows-1251 cannot hold", [](Route& r) { r.name = "Обход ☃"; },
         u(texts::NotRepresentable).arg("☃")},
    };
    // Bytes of the file before the loop, compared after every refused save.
    const QByteArray before = test::fileBytes(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Route r = other;
        // As an edit of the other route, the name clash is with night() and not with the route
        // itself.
        r.id = second.id; // an edit of the other route
        c.change(r);
        auto db = open(path);
        // routeProblem and saveRoute must report the same problem text.
        EXPECT_EQ(routeProblem(*db, r), c.problem);
        const RouteSaved saved = saveRoute(*db, r);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.problem, c.problem);
        // The same input as a new route is refused too.
        r.id = 0; // and as a new route
        EXPECT_FALSE(saveRoute(*db, r).ok);
    }
    EXPECT_EQ(test::fileBytes(path), before);
    // The interval may be as long as the shift; a 24-hour shift when end equals start.
    Route whole = night();
    whole.name = "Сутки";
    whole.shiftEnd = "22:00";
    // 1440 minutes is the full 24 hours of a shift whose end equals its start, so an interval that
    // long is still accepted.
    whole.intervalMinutes = 1440;
    EXPECT_TRUE(saveRoute(*open(path), whole).ok);
}

TEST(RouteStore, EditAndDeleteKeepTheTablesConsistent) {
    TempDir dir;
    const QString path = makeMainStore(dir);
    auto db = open(path);
    const RouteSaved a = saveRoute(*db, night());
    // A second route with a single mark and no order.
    Route day = test::route("Ам", {"0000000C"}, "08:00", "20:00", 60, false);
    const RouteSaved b = saveRoute(*db, day);
    ASSERT_TRUE(a.ok && b.ok);

    // Every field is changed: three marks instead of two, no ERDs, no order, all weekdays, a
    // shorter interval.
    Route edited = night();
    edited.id = a.id;
    edited.name = "Ночной обход 2";
    edited.marks = {"0000000C", "0000000A", "0000000B"};
    edited.erds = {};
    edited.ordered = false;
    edited.weekdays = store::AllWeekdays;
    edited.intervalMinutes = 30;
    ASSERT_TRUE(saveRoute(*db, edited).ok);

    RoutesRead read = loadRoutes(*db);
    ASSERT_EQ(read.routes.size(), 2u);
    day.id = b.id;
    EXPECT_EQ(read.routes[0], day); // by name: "Ам" first
    EXPECT_EQ(read.routes[1], edited);

    Route gone = edited;
    // An id that no row holds is refused as a missing route even though the rest of the route is
    // valid.
    gone.id = 999;
    gone.name = "Удаленный";
    EXPECT_EQ(saveRoute(*db, gone).problem, u(texts::RouteMissing));
    // An empty text means the delete succeeded; deleting the same id again finds nothing.
    EXPECT_EQ(deleteRoute(*db, a.id), QString());
    EXPECT_EQ(deleteRoute(*db, a.id), u(texts::RouteMissing));
    read = loadRoutes(*db);
    ASSERT_EQ(read.routes.size(), 1u);
    EXPECT_EQ(read.routes[0].name, "Ам");
    RawDb raw(path);
    // Only the one mark of "Ам" is left, so the deleted route's mark rows went with it.
    EXPECT_EQ(raw.rows("SELECT count(*) FROM route_marks;")[0][0], "1");
    EXPECT_EQ(raw.rows("SELECT count(*) FROM route_erds;")[0][0], "0");
}

// Routes written by another tool into another installation's store, read through a
// read-only connection that never writes.
TEST(RouteStore, AnotherInstallationsStoreIsReadAndNeverWritten) {
    TempDir dir;
    const QString path = makeMainStore(dir);
    {
        RawDb raw(path);
        // The same three tables the program creates, written here without it.
        raw.exec("CREATE TABLE routes(route_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                 "ordered INTEGER NOT NULL, weekdays INTEGER NOT NULL, shift_start TEXT NOT NULL, "
                 "shift_end TEXT NOT NULL, interval_min INTEGER NOT NULL);"
                 "CREATE TABLE route_marks(route_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                 "num_mark TEXT NOT NULL, PRIMARY KEY(route_id, position));"
                 "CREATE TABLE route_erds(route_id INTEGER NOT NULL, num_erd TEXT NOT NULL, "
                 "PRIMARY KEY(route_id, num_erd));");
        raw.run("INSERT INTO routes VALUES(7, ?, 1, 127, '08:00', '09:00', 60);",
                {QByteArray("\xD1\xEA\xEB\xE0\xE4")}); // "Склад"
        // Positions 20 and 10, inserted out of order and not counted from 1; loading sorts by
        // position, so 0000000A comes first.
        raw.exec("INSERT INTO route_marks VALUES(7, 20, '0000000B'), (7, 10, '0000000A');");
    }
    const QByteArray before = test::fileBytes(path);
    // Opened read-only, as a store of another installation.
    auto db = open(path, true);
    const RoutesRead read = loadRoutes(*db);
    ASSERT_FALSE(read.failed) << read.error.toStdString();
    ASSERT_EQ(read.routes.size(), 1u);
    EXPECT_EQ(read.routes[0].id, 7);
    EXPECT_EQ(read.routes[0].name, "Склад");
    EXPECT_EQ(read.routes[0].marks, (QStringList{"0000000A", "0000000B"}));
    EXPECT_TRUE(read.routes[0].erds.isEmpty());
    // Both writes are refused with the read-only text before any check of the route.
    EXPECT_EQ(saveRoute(*db, night()).problem, u(texts::RouteReadOnly));
    EXPECT_EQ(deleteRoute(*db, 7), u(texts::RouteReadOnly));

    // Route 7 has a 08:00–09:00 shift and a 60-minute interval, so one round on each of 14.12 and
    // 15.12; 14.12 has only the touch of 0000000A and 15.12 only that of 0000000B, so both rounds
    // are incomplete.
    const rounds::RoundsReport report =
        rounds::runRounds(*db, {7, test::day("14.12.2026"), test::day("15.12.2026"),
                                test::at("20.12.2026", "00:00")});
    ASSERT_FALSE(report.failed);
    ASSERT_EQ(report.result.rounds.size(), 2u);
    EXPECT_EQ(report.result.rounds[0].status, rounds::RoundStatus::Incomplete);
    EXPECT_EQ(report.result.rounds[0].missing, QStringList{"0000000B"});
    EXPECT_EQ(report.result.rounds[1].status, rounds::RoundStatus::Incomplete);
    EXPECT_EQ(report.unreadable, 1); // the bad time of 16.12: a shift of 15.12 may end then
    // The connection is closed before the file's bytes are compared.
    db.reset();
    EXPECT_EQ(test::fileBytes(path), before);
}

TEST(RouteStore, TouchesOfThePeriodAsTheEventQuerySelectsThem) {
    TempDir dir;
    const QString path = makeMainStore(dir);
    auto db = open(path);
    // 15.12–16.12 takes the touches of 15.12 08:10 and 16.12 23:59, leaves out 14.12 and 17.12
    // 00:00, and counts the event with the time "bad" as unreadable.
    const TouchBatch b = fetchTouches(*db, test::day("15.12.2026"), test::day("16.12.2026"));
    ASSERT_FALSE(b.failed);
    EXPECT_EQ(b.unreadable, 1);
    ASSERT_EQ(b.touches.size(), 2u);
    EXPECT_EQ(b.erds, QStringList{"00A1F3"});
    QStringList seen;
    // Each touch holds an index into b.marks, its day as a Julian day number and its time as
    // minutes since midnight, turned back here into texts.
    for (const StoredTouch& t : b.touches)
        seen << b.marks[t.mark] + ' ' + QDate::fromJulianDay(t.day).toString("dd.MM.yyyy") + ' ' +
                    rounds::WallTime{{}, t.minute}.timeText();
    // Sorted, so the check does not depend on the order the touches came back in.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"0000000B 15.12.2026 08:10", "0000000C 16.12.2026 23:59"}));
}

} // namespace
} // namespace kordan::store
