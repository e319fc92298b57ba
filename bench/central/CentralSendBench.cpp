// Sending 1 000 000 events of a local store to a PostgreSQL server of its own, started in a
// scratch folder, against psql's COPY of the same rows into the same empty table, both in
// one run: the program may take at most 1.5 times as long. Each side starts from an empty
// events table; the program's time includes reading the local store and marking what the
// server confirmed.
#include "PgCluster.h"
#include "central/CentralSchema.h"
#include "central/CentralSend.h"
#include "central/CentralSettings.h"
#include "central/Outbox.h"
#include "central/PgConnection.h"
#include "store/Database.h"
#include "store/StoreOpen.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace kordan;

constexpr int Events = 1000000;
constexpr int Batch = 100000;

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

    double psqlSeconds = 0, programSeconds = 0;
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
        int sent = 0;
        while (true) {
            central::OutboxRead read = central::Outbox::next(*opened.db, "bench", "b", Batch);
            if (!read.ok || read.batch.empty())
                break;
            if (!central::sendPayload(*pg, read.batch.payload).committed ||
                !central::Outbox::confirm(*opened.db, read.batch, QDateTime::currentDateTimeUtc()))
                break;
            sent += read.batch.payload.eventCount;
        }
        programSeconds = t.nsecsElapsed() / 1e9;
        if (sent != Events ||
            cluster.psql("bench", "SELECT count(*) FROM kordan.events") != "1000000") {
            state.SkipWithError("the program did not send every event");
            return;
        }
        state.SetIterationTime(programSeconds);
    }
    state.counters["events"] = Events;
    state.counters["psql_copy_ms"] = psqlSeconds * 1000;
    state.counters["program_ms"] = programSeconds * 1000;
    state.counters["ratio"] = programSeconds / psqlSeconds;
}

BENCHMARK(BM_CentralSendMillion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
