// Opening a store of 20 000 marks, 20 000 ERDs and 1 000 000 events in the program (registers
// read into their grids, the ERD list filled, the information labels set, the window painted)
// against the same SELECT statements in SQLite alone, in the same run. The program may take
// at most twice as long.
#include "app/ProgramState.h"
#include "app/Prompt.h"
#include "store/Cp1251.h"
#include "support/BulkStore.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace kordan;

// The row counts of the three tables; Events is 50 times Erds, so the event rows use the first 50
// mark numbers, each paired with every ERD number.
constexpr int Marks = 20000;
constexpr int Erds = 20000;
constexpr int Events = 1000000;

// Shows nothing and answers every question with no. Only error texts are kept, each ended by a
// newline, and the loop below counts any collected text as a failed opening.
class SilentPrompt : public Prompt {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void error(const QString& text, const QString&) override { errors += text + '\n'; }
    bool question(const QString&, const QString&) override { return false; }
    QString errors;
};

// Creates the QApplication once per process, reusing one that already exists. argc and argv are
// static because QApplication must be able to reach them for its whole life. Without a platform
// set, offscreen is chosen before construction, so the window can be shown and painted with no
// display.
QApplication& application() {
    static int argc = 1;
    static char name[] = "kordan_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The store as the program and the devices write it: Windows-1251 texts, dates dd.mm.yyyy.
bool generate(const QString& path, benchmark::State& state) {
    bench::BulkStore bulk(path);
    const QByteArray markText = *store::cp1251::encode(QString::fromUtf8("Электронная метка "));
    const QByteArray erdText = *store::cp1251::encode(QString::fromUtf8("ПРС "));
    // Upper-case hex, zero-padded on the left to width: hex(255, 4) gives 00FF.
    auto hex = [](uint32_t n, int width) {
        return QByteArray::number(n, 16).toUpper().rightJustified(width, '0');
    };
    // Spread numbers, in unsigned arithmetic: the products pass 2^31.
    auto spread = [](int i, uint32_t factor, uint32_t mask) {
        // Example: i = 1000 gives 2 654 435 000, above 2^31; the 0x7FFFFFFF mask keeps its low 31
        // bits, 506 951 352. The factors are odd, so below the mask's range no two i give one
        // number.
        return uint32_t(i) * factor & mask;
    };
    // num_mark is the primary key, so the numbers must differ; a repeated one would fail its step
    // and stop every later insert in the BulkStore.
    bulk.insert("INSERT INTO marks VALUES(?,?);", Marks, [&](int i) {
        const QByteArray n = hex(spread(i, 2654435, 0x7FFFFFFF), 8);
        return QList<QByteArray>{n, markText + n};
    });
    bulk.insert("INSERT INTO erd VALUES(?,?);", Erds, [&](int i) {
        const QByteArray n = hex(spread(i, 40503, 0xFFFFFF), 6);
        return QList<QByteArray>{n, erdText + n};
    });
    // Event dates cycle through 1500 days from this first day; times take hour i % 24 and minute i
    // % 60.
    const QDate first(2011, 1, 1);
    bulk.insert("INSERT INTO events VALUES(?,?,?,?);", Events, [&](int i) {
        // (i mod Erds, i div Erds) is different for every i: no two events collide.
        return QList<QByteArray>{hex(spread(i % Erds, 40503, 0xFFFFFF), 6),
                                 hex(spread(i / Erds, 2654435, 0x7FFFFFFF), 8),
                                 first.addDays(i % 1500).toString("dd.MM.yyyy").toLatin1(),
                                 QTime(i % 24, i % 60).toString("hh:mm").toLatin1()};
    });
    // On failure the SQLite message becomes the benchmark's error and the body returns before any
    // timing.
    if (bulk.commit())
        return true;
    state.SkipWithError(bulk.error());
    return false;
}

// The statements of the opening, stepped to their end with every column read.
void selectsAlone(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The date statements rebuild dd.mm.yyyy as yyyy-mm-dd so julianday can read it: 25.03.2012
    // gives substr(7,4) 2012, substr(4,2) 03 and substr(1,2) 25, which makes 2012-03-25. strftime
    // then turns the MIN or MAX back into dd.mm.yyyy.
    const char* selects[] = {
        "SELECT * FROM marks",
        "SELECT * FROM erd",
        "SELECT strftime('%d.%m.%Y', MIN(julianday(substr(event_date,7,4)||'-'||"
        "substr(event_date,4,2)||'-'||substr(event_date,1,2)))) As DateMin FROM events;",
        "SELECT strftime('%d.%m.%Y', MAX(julianday(substr(event_date,7,4)||'-'||"
        "substr(event_date,4,2)||'-'||substr(event_date,1,2)))) As DateMax FROM events;",
    };
    for (const char* sql : selects) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // DoNotOptimize keeps each column fetch from being dropped, so every value really is
        // converted to text.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// Generation is timed once, before the loop, and only reported as a counter. Each iteration times
// the SQLite-alone statements and then the program's opening, and only the second becomes the
// iteration time.
void BM_OpenStore(benchmark::State& state) {
    application();
    QTemporaryDir dir;
    const QString path = dir.filePath("kordan.dbs");
    QElapsedTimer made;
    made.start();
    if (!generate(path, state))
        return;
    const double generateSeconds = made.elapsed() / 1000.0;

    ProgramState ps;
    SilentPrompt prompt;
    // Built after ps and prompt, and given the temporary folder that holds kordan.dbs.
    WindowSet windows(ps, prompt, dir.path());
    ps.FirstActivation = false; // the bench opens the store itself
    FMain->PCView->setCurrentIndex(2);
    FMain->resize(1024, 768);
    FMain->show();
    // Lets the first show and paint finish, so their cost does not fall into the first iteration.
    QApplication::processEvents();

    double aloneSeconds = 0;
    double programSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        selectsAlone(path);
        aloneSeconds += t.nsecsElapsed() / 1e9;

        // Clearing the grid and dropping the database before the timer restarts makes every
        // iteration open from nothing. The repaint of the emptied window happens outside the timed
        // span.
        FMain->ClearGrid();
        ps.Db.reset();
        QApplication::processEvents();
        t.restart();
        const bool opened = FMain->OpenBase(true);
        QApplication::processEvents(); // the grid on screen is painted
        const double s = t.nsecsElapsed() / 1e9;
        programSeconds += s;
        // Only the program's time goes to the library; the alone time is just summed for the
        // counters.
        state.SetIterationTime(s);
        // errors is never cleared, so one error also fails every later check; break skips the
        // remaining iterations.
        if (!opened || !prompt.errors.isEmpty()) {
            state.SkipWithError(("opening failed: " + prompt.errors).toUtf8().constData());
            break;
        }
    }
    // Averages per iteration: with 5 iterations, 6000 ms of program time in all gives program_ms
    // 1200. The ratio of the totals is only reported; nothing fails when it passes 2.
    const double n = double(state.iterations());
    state.counters["sqlite_alone_ms"] = aloneSeconds / n * 1000;
    state.counters["program_ms"] = programSeconds / n * 1000;
    state.counters["ratio"] = programSeconds / aloneSeconds;
    state.counters["generate_s"] = generateSeconds;
    state.SetLabel(QString("program %1 ms, SQLite alone %2 ms, ratio %3 (at most 2)")
                       .arg(programSeconds / n * 1000, 0, 'f', 0)
                       .arg(aloneSeconds / n * 1000, 0, 'f', 0)
                       .arg(programSeconds / aloneSeconds, 0, 'f', 2)
                       .toStdString());
    FMain->hide();
}

// Manual time makes the reported time the SetIterationTime values; the iteration count is fixed
// instead of chosen by the library.
BENCHMARK(BM_OpenStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
