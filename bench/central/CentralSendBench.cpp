// Sending 1 000 000 events of a local store to a PostgreSQL server of its own, started in a
// scratch folder, against psql's COPY of the same rows into the same empty table, both in
// one run: the program may take at most 1.5 times as long. Each side starts from an empty
// events table; the program's time includes reading the local store and marking what the
// server confirmed. The longest gap between the ticks of a 10 ms timer running beside the
// sender (whose reading and marking run on the window's thread) is reported as well.
#include "PgCluster.h"
#include "central/CentralSchema.h"
#include "central/CentralSend.h"
#include "central/CentralSender.h"
#include "central/CentralSettings.h"
#include "central/Outbox.h"
#include "central/PgConnection.h"
#include "store/Database.h"
#include "store/StoreOpen.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace kordan;

constexpr int Events = 1000000;

// 1 000 000 events over about two years: 200 ERDs, 2 000 marks.
void fillStore(store::Database& db) {
    store::createSchema(db);
    store::Transaction tx(db);
    store::Statement st(db, "INSERT INTO events VALUES(?,?,?,?);");
    const QDate first(2024, 1, 1);
    for (int i = 0; i < Events; ++i) {
        st.bind(1, QStringLiteral("%1").arg(0x1000 + i % 200, 6, 16, QChar('0')).toUpper());
        st.bind(2, QStringLiteral("%1").arg(0x50000 + (i * 7) % 2000, 8, 16, QChar('0')).toUpper());
        st.bind(3, first.addDays(i / 1440).toString(QStringLiteral("dd.MM.yyyy")));
        st.bind(4, QStringLiteral("%1:%2")
                       .arg((i % 1440) / 60, 2, 10, QChar('0'))
                       .arg(i % 60, 2, 10, QChar('0')));
        st.step();
        st.reset();
    }
    tx.commit();
}

void BM_CentralSendMillion(benchmark::State& state) {
    test::PgCluster cluster;
    if (!cluster.ok() || !cluster.createDatabase("bench")) {
        state.SkipWithError(("no server: " + cluster.error()).toStdString().c_str());
        return;
    }
    QTemporaryDir dir;
    auto opened =
        store::Database::open(dir.filePath("kordan.dbs"), store::Database::Access::ReadWriteCreate);
    fillStore(*opened.db);
    central::CentralSettings settings;
    settings.connection = cluster.socketConnection("bench");
    settings.site = "bench";
    auto pg = central::PgConnection::open(central::connectParams(settings).params).connection;
    if (!pg || !central::prepareSchema(*pg).ready()) {
        state.SkipWithError("the central tables could not be made");
        return;
    }

    // The same rows as a file for psql.
    const QString copyFile = dir.filePath("events.copy");
    {
        QFile f(copyFile);
        f.open(QIODevice::WriteOnly);
        central::OutboxRead all = central::Outbox::next(*opened.db, "bench", "file", Events);
        for (const QByteArray& line : all.batch.payload.events.split('\n'))
            if (!line.isEmpty())
                f.write("bench\t" + line + '\n');
    }

    double psqlSeconds = 0, programSeconds = 0, longestTickGap = 0;
    for (auto _ : state) {
        cluster.psql("bench", "TRUNCATE kordan.events; CHECKPOINT");
        QElapsedTimer t;
        t.start();
        bool ok = false;
        const QString out =
            cluster.psql("bench",
                         "\\copy kordan.events (site, erd, mark, event_date, event_time) FROM '" +
                             copyFile + "'",
                         &ok);
        psqlSeconds = t.nsecsElapsed() / 1e9;
        if (!ok || cluster.psql("bench", "SELECT count(*) FROM kordan.events") != "1000000") {
            state.SkipWithError(("psql: " + out).toStdString().c_str());
            return;
        }

        cluster.psql("bench", "TRUNCATE kordan.events; CHECKPOINT");
        opened.db->exec("DELETE FROM central_sent;");
        t.restart();
        // The sender as the window runs it, with a timer ticking every 10 ms beside it the
        // way the presence poll does: the longest gap between ticks is what the window felt.
        central::CentralSender sender(settings);
        QTimer tick;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestTickGap = std::max(longestTickGap, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        tick.start(10);
        sender.attach(opened.db);
        while (sender.state().phase != central::SenderState::Phase::Idle &&
               sender.state().phase != central::SenderState::Phase::Refused &&
               sender.state().phase != central::SenderState::Phase::Waiting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 left = sender.state().waiting;
        programSeconds = t.nsecsElapsed() / 1e9;
        if (left != 0 || cluster.psql("bench", "SELECT count(*) FROM kordan.events") != "1000000") {
            state.SkipWithError("the program did not send every event");
            return;
        }
        state.SetIterationTime(programSeconds);
    }
    state.counters["events"] = Events;
    state.counters["psql_copy_ms"] = psqlSeconds * 1000;
    state.counters["program_ms"] = programSeconds * 1000;
    state.counters["ratio"] = programSeconds / psqlSeconds;
    state.counters["tick_gap_max_ms"] = longestTickGap;
}

BENCHMARK(BM_CentralSendMillion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
