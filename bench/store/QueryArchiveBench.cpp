// The event query and the archive on a store of 1 000 000 events over 10 years ending today,
// 200 ERDs and 2 000 marks. The "last 3 days" query and a one-month query, each run by the
// program with its grid built and painted, against the same SELECT stepped through in SQLite
// alone in the same run: the program may take at most 1.5 times as long. Then one year is
// unloaded into an archive and loaded back, timed.
#include "app/ProgramState.h"
#include "app/Prompt.h"
#include "store/Cp1251.h"
#include "store/EventQuery.h"
#include "store/EventTable.h"
#include "support/BulkStore.h"
#include "support/SelectAlone.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace kordan;

constexpr int Erds = 200;
constexpr int Marks = 2000;
constexpr int Events = 1000000;
// With PerDay 274, the day index i / 274 runs only from 0 to 3649. The events therefore fill 3650
// of the 3652 days: the two oldest stay empty and the third oldest gets 174.
constexpr int Days = 3652;
constexpr int PerDay = Events / Days + 1; // 274: one every 5 minutes at most

// Unlike the opening bench, a warning also counts as a failure here.
class SilentPrompt : public Prompt {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString& text, const QString&) override { errors += text + '\n'; }
    void error(const QString& text, const QString&) override { errors += text + '\n'; }
    bool question(const QString&, const QString&) override { return false; }
    QString errors;
};

// Creates the QApplication once per process and picks offscreen when no platform is set. Nothing
// is returned; later code reaches the application through Qt.
void application() {
    static int argc = 1;
    static char name[] = "kordan_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

QByteArray hex(uint32_t n, int width) {
    return QByteArray::number(n, 16).toUpper().rightJustified(width, '0');
}

// The store, made once per run: Windows-1251 texts, dates dd.mm.yyyy, the last day today.
const QString& storeFolder() {
    static QTemporaryDir dir;
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = dir.path();
    bench::BulkStore bulk(QDir(dir.path()).filePath("kordan.dbs"));
    const QByteArray markText = *store::cp1251::encode(QString::fromUtf8("Электронная метка "));
    const QByteArray erdText = *store::cp1251::encode(QString::fromUtf8("ПРС "));
    auto markNumber = [](int m) {
        return hex(uint32_t(m) * 2654435u & 0x7FFFFFFFu, 8);
    };
    auto erdNumber = [](int e) {
        return hex(uint32_t(e) * 40503u & 0xFFFFFFu, 6);
    };
    bulk.insert("INSERT INTO marks VALUES(?,?);", Marks, [&](int i) {
        return QList<QByteArray>{markNumber(i), markText + markNumber(i)};
    });
    bulk.insert("INSERT INTO erd VALUES(?,?);", Erds, [&](int i) {
        return QList<QByteArray>{erdNumber(i), erdText + erdNumber(i)};
    });
    // first is Days - 1 days before today, so the day index Days - 1 is today.
    const QDate first = QDate::currentDate().addDays(-(Days - 1));
    bulk.insert("INSERT INTO events VALUES(?,?,?,?);", Events, [&](int i) {
        // One touch every 5 minutes of a day, the days counted back from today: no two
        // events collide and the last days are full.
        const int day = Days - 1 - i / PerDay, slot = i % PerDay;
        // Within a day the slots give different times, and the days give different dates, so date
        // and time alone keep the primary key unique even where ERD and mark repeat. Example: i =
        // 0 is day 3651, which is today, slot 0, 00:00, ERD index 51 and mark index 953. Slot 273
        // gives 81 900 s, 22:45.
        return QList<QByteArray>{erdNumber((slot * 7 + day) % Erds),
                                 markNumber((slot * 13 + day * 3) % Marks),
                                 first.addDays(day).toString("dd.MM.yyyy").toLatin1(),
                                 QTime(0, 0).addSecs(slot * 300).toString("hh:mm").toLatin1()};
    });
    bulk.commit();
    return folder;
}

// The program over the generated store, showing the events page.
// The file dialog answers with the archive the benchmark names.
window::Outside outsideAnswering(const QString* archive) {
    // The store folder is passed as both arguments of Outside::system. The lambda keeps the
    // pointer, so the dialog answers with whatever archive holds when it is opened, not when it is
    // built.
    window::Outside o = window::Outside::system(storeFolder(), storeFolder());
    o.execFileDialog = [archive](QFileDialog*) {
        return *archive;
    };
    return o;
}

// Members are built in declaration order: state, prompt and archive exist before windows, whose
// constructor takes them. The store is opened and the events page shown before any timing.
struct Program {
    Program() : windows(state, prompt, outsideAnswering(&archive)) {
        state.FirstActivation = false;
        FMain->OpenBase(true);
        FMain->PCView->setCurrentWidget(FMain->TSEvents);
        FMain->resize(1024, 768);
        FMain->show();
        QApplication::processEvents();
    }
    ~Program() { FMain->hide(); }
    ProgramState state;
    SilentPrompt prompt;
    QString archive;
    WindowSet windows;
};

// The month is the current month of the previous year, from its first to its last day. The three
// days end today and start two days before.
void runQuery(benchmark::State& state, bool lastThreeDays) {
    application();
    const QString path = QDir(storeFolder()).filePath("kordan.dbs");
    Program program;
    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year() - 1, today.month(), 1);
    const QDate first = lastThreeDays ? today.addDays(-2) : monthStart;
    const QDate last = lastThreeDays ? today : monthStart.addMonths(1).addDays(-1);
    (lastThreeDays ? FMain->RBSelect3Days : FMain->RBSelectPeriod)->setChecked(true);
    FMain->DTP1->setDate(first);
    FMain->DTP2->setDate(last);

    double alone = 0, inProgram = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The alone side opens the store read-only on every call, runs the statement built with
        // false and MarkOrder::Number, and reads 6 columns per row.
        rows = bench::selectAlone(path, store::eventQueryStatement(false, store::MarkOrder::Number),
                                  first, last, 6);
        alone += t.nsecsElapsed() / 1e9;

        t.restart();
        FMain->BGetSelectClick();
        QApplication::processEvents(); // the grid is painted
        const double s = t.nsecsElapsed() / 1e9;
        inProgram += s;
        state.SetIterationTime(s);
        // Any warning or error, a missing table, or an event count different from SQLite's rows
        // fails the run. The return also skips the counters and the label.
        if (!program.prompt.errors.isEmpty() || !FMain->EventsTable ||
            FMain->EventsTable->events() != rows) {
            state.SkipWithError("the query did not list every event");
            return;
        }
    }
    const double n = double(state.iterations());
    // events is the row count from SQLite; grid_rows is what the grid holds afterwards.
    state.counters["events"] = rows;
    state.counters["grid_rows"] = FMain->ASGEvents->rowCount();
    state.counters["sqlite_alone_ms"] = alone / n * 1000;
    state.counters["program_ms"] = inProgram / n * 1000;
    state.counters["ratio"] = inProgram / alone;
    state.SetLabel(QString("%1 events: program %2 ms, SQLite alone %3 ms, ratio %4 (at most 1.5)")
                       .arg(rows)
                       .arg(inProgram / n * 1000, 0, 'f', 0)
                       .arg(alone / n * 1000, 0, 'f', 0)
                       .arg(inProgram / alone, 0, 'f', 2)
                       .toStdString());
}

void BM_QueryLastThreeDays(benchmark::State& state) {
    runQuery(state, true);
}

void BM_QueryOneMonth(benchmark::State& state) {
    runQuery(state, false);
}

// One year unloaded into an archive and loaded back through the buttons.
void BM_ArchiveYear(benchmark::State& state) {
    application();
    Program program;
    const QDate first = QDate::currentDate().addYears(-5);
    FMain->DTP5->setDate(first);
    FMain->DTP6->setDate(first.addYears(1).addDays(-1));
    double unload = 0, load = 0;
    for (auto _ : state) {
        // Archives are counted as the .dbs files in the store folder whose names start with 0; a
        // successful unload must add exactly one.
        const QStringList before = QDir(storeFolder()).entryList({"0*.dbs"});
        QElapsedTimer t;
        t.start();
        FMain->BToArchiveClick();
        const double out = t.nsecsElapsed() / 1e9;
        unload += out;
        const QStringList after = QDir(storeFolder()).entryList({"0*.dbs"});
        if (after.size() != before.size() + 1 || !program.prompt.errors.isEmpty()) {
            state.SkipWithError(("unload failed: " + program.prompt.errors).toUtf8().constData());
            return;
        }
        // Set before the load click, so the replaced file dialog returns the last entry of the
        // list.
        program.archive = QDir(storeFolder()).filePath(after.constLast());
        t.restart();
        FMain->BFromArchiveClick();
        const double in = t.nsecsElapsed() / 1e9;
        load += in;
        // The iteration time is unload plus load. A later iteration unloads the same year the
        // previous one loaded back.
        state.SetIterationTime(out + in);
        if (!program.prompt.errors.isEmpty()) {
            state.SkipWithError(("load failed: " + program.prompt.errors).toUtf8().constData());
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["unload_ms"] = unload / n * 1000;
    state.counters["load_ms"] = load / n * 1000;
    state.SetLabel(QString("one year: unload %1 ms, load %2 ms")
                       .arg(unload / n * 1000, 0, 'f', 0)
                       .arg(load / n * 1000, 0, 'f', 0)
                       .toStdString());
}

BENCHMARK(BM_QueryLastThreeDays)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QueryOneMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// Two iterations for the archive, each adding one more archive file to the shared folder.
BENCHMARK(BM_ArchiveYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
