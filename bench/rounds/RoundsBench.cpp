// The rounds report for one year of a store of 1 000 000 events with 20 routes of 10 marks,
// against the SELECT that fetches the same events stepped through in SQLite alone, in the
// same run: the report may take at most 1.5 times as long. The report is everything the
// window would do after its button: routes read, events fetched, rounds counted, and the
// three tables of the grids built.
#include "rounds/RoundsRun.h"
#include "rounds/RoundsTable.h"
#include "store/Cp1251.h"
#include "store/Database.h"
#include "store/Register.h"
#include "store/RoundTouches.h"
#include "store/RouteStore.h"
#include "support/BulkStore.h"
#include "support/SelectAlone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace kordan;

// 20 x 10 = 200 route marks plus 300 others gives 500 marks; the first 20 of the 40 ERDs walk the
// routes, the other 20 make the filler touches.
constexpr int Routes = 20;
constexpr int MarksPerRoute = 10;
constexpr int OtherMarks = 300;
constexpr int Erds = 40;
constexpr int Events = 1000000;
constexpr int Days = 366;
// Rounds of the routes: 20:00 to 08:00, one an hour.
constexpr int ShiftStart = 20 * 60, ShiftLength = 12 * 60, Interval = 60;

// Uppercase hex, left-padded with zeros: hex(0xA1, 6) gives "0000A1".
QByteArray hex(uint32_t n, int width) {
    return QByteArray::number(n, 16).toUpper().rightJustified(width, '0');
}

// Mark m is 0x10000000 + 7919 m in eight digits: m = 1 gives "10001EEF".
QByteArray markNumber(int m) {
    return hex(0x10000000u + uint32_t(m) * 7919u, 8);
}

// ERD e is 0xA10000 + 17 e in six digits: e = 2 gives "A10022".
QByteArray erdNumber(int e) {
    return hex(0xA10000u + uint32_t(e) * 17u, 6);
}

struct Span {
    QDate first, last; // the year reported
};

// 366 days ending two days before today, so the first day is last minus 365 days.
Span year() {
    const QDate last = QDate::currentDate().addDays(-2);
    return {last.addDays(-(Days - 1)), last};
}

// The store, made once per run: each night every route walked by its guard, now and then a
// mark left out or two marks swapped, a round skipped; the rest of the million are touches
// of other marks by other ERDs at any time.
const QString& storePath() {
    // Static, so the folder lives until the program exits and the store is built once however many
    // iterations or benchmarks ask for it.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = QDir(dir.path()).filePath("kordan.dbs");
    bench::BulkStore bulk(path);
    const QByteArray place = *store::cp1251::encode(QString::fromUtf8("Точка "));
    bulk.use("INSERT INTO marks VALUES(?,?);");
    for (int m = 0; m < Routes * MarksPerRoute + OtherMarks; ++m)
        bulk.row({markNumber(m), place + QByteArray::number(m)});
    const QByteArray guard = *store::cp1251::encode(QString::fromUtf8("Охранник "));
    bulk.use("INSERT INTO erd VALUES(?,?);");
    for (int e = 0; e < Erds; ++e)
        bulk.row({erdNumber(e), guard + QByteArray::number(e)});

    // A fixed seed makes the same store on every run.
    QRandomGenerator rng(2026);
    const Span span = year();
    auto dateText = [](const QDate& d) {
        return d.toString("dd.MM.yyyy").toLatin1();
    };
    auto timeText = [](int minute) {
        return QByteArray::number(minute / 60).rightJustified(2, '0') + ':' +
               QByteArray::number(minute % 60).rightJustified(2, '0');
    };
    int stored = 0;
    bulk.use("INSERT OR IGNORE INTO events VALUES(?,?,?,?);");
    for (int d = 0; d < Days; ++d) {
        for (int r = 0; r < Routes; ++r) {
            // ShiftLength / Interval = 720 / 60 = 12 rounds per route per night; one round in 50
            // is dropped.
            for (int k = 0; k < ShiftLength / Interval; ++k) {
                if (rng.bounded(50) == 0)
                    continue; // a round missed
                // With chance 1 in 20, one mark index of the round is left out.
                const int skip = rng.bounded(20) == 0 ? rng.bounded(MarksPerRoute) : -1;
                // With chance 1 in 20, marks swap and swap + 1 (swap in 0..8) trade places in the
                // walking order.
                const int swap = rng.bounded(20) == 0 ? rng.bounded(MarksPerRoute - 1) : -1;
                for (int m = 0; m < MarksPerRoute; ++m) {
                    if (m == skip)
                        continue;
                    // With swap = 3, mark 3 walks at step 4 and mark 4 at step 3; all others keep
                    // their own step.
                    const int step = swap < 0 ? m : m == swap ? m + 1 : m == swap + 1 ? m - 1 : m;
                    // Minutes after 1440 roll into the next date: k = 5, step 9 gives 1200 + 300 +
                    // 45 = 1545 plus 0..2, so the date is day d + 1 and the time about 01:45. The
                    // last night's late rounds therefore fall on the day after span.last.
                    const int minute = ShiftStart + k * Interval + step * 5 + rng.bounded(3);
                    const QDate date = span.first.addDays(d + minute / 1440);
                    // stored adds up what row returns, and the filler loop below runs until that
                    // sum reaches Events.
                    stored += bulk.row({erdNumber(r), markNumber(r * MarksPerRoute + m),
                                        dateText(date), timeText(minute % 1440)});
                }
            }
        }
    }
    // Filler touches: ERDs 20..39 on marks 200..499, any day of the span at any minute.
    while (stored < Events) {
        const int d = rng.bounded(Days);
        stored += bulk.row({erdNumber(Routes + rng.bounded(Erds - Routes)),
                            markNumber(Routes * MarksPerRoute + rng.bounded(OtherMarks)),
                            dateText(span.first.addDays(d)), timeText(rng.bounded(1440))});
    }
    bulk.commit();

    // The routes through the store's own saving, as the program makes them.
    auto opened = store::Database::open(path, store::Database::Access::ReadWriteCreate);
    for (int r = 0; r < Routes; ++r) {
        store::Route route;
        // Two-digit numbers: route 0 is named "Маршрут 01".
        route.name = QString::fromUtf8("Маршрут %1").arg(r + 1, 2, 10, QLatin1Char('0'));
        for (int m = 0; m < MarksPerRoute; ++m)
            route.marks << QString::fromLatin1(markNumber(r * MarksPerRoute + m));
        route.ordered = true;
        route.shiftStart = QStringLiteral("20:00");
        route.shiftEnd = QStringLiteral("08:00");
        route.intervalMinutes = Interval;
        route.erds = {QString::fromLatin1(erdNumber(r))};
        store::saveRoute(*opened.db, route);
    }
    return path;
}

void BM_RoundsReportYear(benchmark::State& state) {
    const QString path = storePath();
    const Span span = year();
    // The day range the touches SELECT is bound to, used only by the SQLite-alone side.
    const auto [from, to] = rounds::touchDays(span.first, span.last);
    const rounds::RoundsRequest request{
        std::nullopt, span.first, span.last, {QDate::currentDate(), 0}};
    // Opened read-only; registers and labels are loaded once, outside both timings.
    auto opened = store::Database::open(path, store::Database::Access::ReadOnly);
    store::Register marks(store::RegisterKind::Marks), erd(store::RegisterKind::Erd);
    marks.load(*opened.db);
    erd.load(*opened.db);
    const rounds::Labels labels = rounds::labelsFrom(marks, erd);

    double alone = 0, report = 0;
    int rows = 0, listed = 0;
    rounds::RouteSummary all;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Timed on its own and only summed: the iteration time given to the library is the
        // report's alone.
        rows = bench::selectAlone(path, store::touchesStatement(), from, to, 4);
        alone += t.nsecsElapsed() / 1e9;

        t.restart();
        const rounds::RoundsReport r = rounds::runRounds(*opened.db, request);
        const reports::ReportTable grid = rounds::roundsTable(r, labels);
        const reports::ReportTable routes = rounds::routeSummaryTable(r);
        const reports::ReportTable perMark = rounds::markSummaryTable(r, labels);
        const double s = t.nsecsElapsed() / 1e9;
        report += s;
        state.SetIterationTime(s);
        // Keeps the two summary tables from being dropped as unused.
        benchmark::DoNotOptimize(perMark.rowCount() + routes.rowCount());
        listed = int(r.result.rounds.size());
        // Reset every iteration, so the counters show the last iteration's totals.
        all = {};
        for (const rounds::RouteSummary& sum : r.result.routes) {
            all.done += sum.done;
            all.outOfOrder += sum.outOfOrder;
            all.incomplete += sum.incomplete;
            all.missed += sum.missed;
        }
        // The grid must have exactly one row more than the rounds listed, and all 20 routes must
        // come back.
        if (r.failed || r.routes.size() != size_t(Routes) || grid.rowCount() != listed + 1) {
            state.SkipWithError("the report was not made");
            return;
        }
    }
    // Three iterations, as registered below; both means divide by this count.
    const double n = double(state.iterations());
    state.counters["events"] = rows;
    state.counters["rounds"] = listed;
    state.counters["done"] = all.done;
    state.counters["out_of_order"] = all.outOfOrder;
    state.counters["incomplete"] = all.incomplete;
    state.counters["missed"] = all.missed;
    state.counters["sqlite_alone_ms"] = alone / n * 1000;
    state.counters["report_ms"] = report / n * 1000;
    // Both sums cover the same iterations, so this equals the ratio of the means the label prints
    // and compares with 1.5.
    state.counters["ratio"] = report / alone;
    state.SetLabel(QString("%1 events, %2 rounds: report %3 ms, SQLite alone %4 ms, ratio %5 "
                           "(at most 1.5)")
                       .arg(rows)
                       .arg(listed)
                       .arg(report / n * 1000, 0, 'f', 0)
                       .arg(alone / n * 1000, 0, 'f', 0)
                       .arg(report / alone, 0, 'f', 2)
                       .toStdString());
}

BENCHMARK(BM_RoundsReportYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
