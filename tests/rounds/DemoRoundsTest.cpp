// The demonstration's routes (demo/routes.json) over the demonstration's DSD events
// (demo/scenario.json), stored as a download stores them: the report of the last three days
// shows every status at any time of the day, and a file in the wrong form is refused.
#include "RoundsFixture.h"
#include "StoreFixture.h"
#include "rounds/RoundsRun.h"
#include "rounds/RouteFile.h"
#include "store/Database.h"
#include "support/TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <set>

namespace kordan::rounds {
namespace {

// Reads a file from the build-time KORDAN_DEMO_DIR directory. A file that cannot be opened fails
// the expectation and yields empty bytes, so the JSON parse that follows finds no devices or
// routes.
QByteArray demoFile(const char* name) {
    QFile f(QStringLiteral(KORDAN_DEMO_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The store after the demo DSD was downloaded on today: its marks registered, its touches
// stored as "dd.mm.yyyy" and "hh:nn".
QString demoStore(const test::TempDir& dir, const QDate& today) {
    // The scenario's device list holds both the marks and the DSD whose blocks carry the events.
    const QJsonArray devices =
        QJsonDocument::fromJson(demoFile("scenario.json")).object()["devices"].toArray();
    std::vector<test::FixtureRow> marks;
    std::vector<test::FixtureEvent> events;
    for (const QJsonValue& d : devices) {
        const QJsonObject o = d.toObject();
        if (o["type"] == "DS1990A")
            marks.push_back({o["serial"].toString().right(8).toLatin1(), "x"});
        // A device of the mark type is registered above before this check, so only the device
        // whose id is "dsd" goes on to give events.
        if (o["id"] != "dsd")
            continue;
        for (const QJsonValue& b : o["blocks"].toArray())
            for (const QJsonValue& e : b.toObject()["events"].toArray()) {
                const QJsonObject ev = e.toObject();
                // Only events of type 6 become stored touches; every other type is skipped.
                if (ev["type"].toInt() != 6)
                    continue;
                // The day part is relative to today and the time carries seconds.
                const QStringList when = ev["time"].toString().split(' '); // "-6d 08:05:00"
                // chopped(1) drops the trailing "d" before the number is read. For example, "-6d
                // 08:05:00" with today 14.12.2026 gives 08.12.2026, and left(5) of the time gives
                // "08:05".
                const QDate date = today.addDays(when[0].chopped(1).toInt());
                events.push_back(
                    {b.toObject()["erd"].toString().toLatin1(), ev["mark"].toString().toLatin1(),
                     date.toString("dd.MM.yyyy").toLatin1(), when[1].left(5).toLatin1()});
            }
    }
    const QString path = dir.file("kordan.dbs");
    // The store is built from the registered marks and the converted events, with the second list
    // left empty.
    test::makeStore(path, marks, {}, events);
    return path;
}

TEST(DemoRounds, TheLastThreeDaysShowEveryStatusAtAnyTime) {
    test::TempDir dir;
    // A fixed today keeps the relative event days, and with them every expected status, the same
    // on every run.
    const QDate today = test::day("14.12.2026");
    const QString path = demoStore(dir, today);
    const RouteFileRead file = routesFromJson(demoFile("routes.json"));
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    ASSERT_EQ(file.routes.size(), 2u);
    auto db = store::Database::open(path, store::Database::Access::ReadWriteCreate).db;
    for (const store::Route& r : file.routes) {
        // Routes are saved into the store, so runRounds reads them from there, as it would after a
        // real import.
        const store::RouteSaved saved = store::saveRoute(*db, r);
        ASSERT_TRUE(saved.ok) << saved.problem.toStdString();
    }
    // Steps through all 48 half hours of today, so the statuses must hold at every moment and not
    // just at one chosen time.
    for (int minute = 0; minute < 1440; minute += 30) {
        const WallTime now{today, minute};
        SCOPED_TRACE(now.timeText().toStdString());
        const RoundsReport report = runRounds(*db, {std::nullopt, today.addDays(-2), today, now});
        ASSERT_FALSE(report.failed);
        std::set<RoundStatus> seen;
        for (const Round& r : report.result.rounds)
            seen.insert(r.status);
        // statusName lists five statuses, so a set of size five means every one of them appears.
        EXPECT_EQ(seen.size(), 5u);
    }
    // Last night's exceptions, as the night route's guard made them.
    const RoundsReport night =
        runRounds(*db, {std::nullopt, today.addDays(-1), today.addDays(-1), {today, 12 * 60}});
    QStringList statuses;
    for (const Round& r : night.result.rounds)
        if (night.routes[size_t(r.route)].name == QString::fromUtf8("Ночной обход"))
            statuses << r.start.timeText() + ' ' + statusText(r.status) + ' ' + r.missing.join(',');
    EXPECT_EQ(statuses,
              (QStringList{"20:00 Выполнен ", "22:00 Выполнен ", "00:00 Выполнен ",
                           "02:00 Неполный 0000A1B4", "04:00 Выполнен ", "06:00 Пропущен "}));
}

TEST(DemoRounds, ARouteFileInTheWrongFormIsRefused) {
    // Each case is a route file's text and whether reading it must succeed.
    const struct {
        const char* json;
        bool ok;
    } cases[] = {
        {R"({"routes": []})", true},
        {R"({"routes": [{"name": "a", "marks": ["0000A1B2"]}]})", true},
        {R"({"routes": [{"name": "a", "marks": "0000A1B2"}]})", false},
        {R"({"routes": [{"name": "a", "marks": [1]}]})", false},
        {R"({"routes": [7]})", false},
        {R"({"route": []})", false},
        {R"({"routes": [)", false},
    };
    for (const auto& c : cases) {
        const RouteFileRead read = routesFromJson(c.json);
        EXPECT_EQ(read.error.isEmpty(), c.ok) << c.json;
        if (!c.ok) {
            // A refused file gives no routes at all, even when some of its entries were well
            // formed.
            EXPECT_TRUE(read.routes.empty());
        }
    }
}

} // namespace
} // namespace kordan::rounds
