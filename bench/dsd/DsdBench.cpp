// The download of a full DSD (2016 event words in 16 blocks):
//  - the save phase of the program (decoding, texts, one transaction per block) against the
//    same INSERT OR IGNORE statements with ready texts in SQLite alone, in the same run;
//  - the whole download through the serial driver and the DS2480B emulator, modeled with 1 ms
//    of host turnaround, against the 1-Wire bus time of the same transactions.
#include "DsdBenchImage.h"
#include "app/OperationLog.h"
#include "app/Progress.h"
#include "dsd/BlockScan.h"
#include "dsd/DsdDownload.h"
#include "dsd/DsdMemory.h"
#include "dsd/EventDecode.h"
#include "dsd/EventSave.h"
#include "link/SerialAdapter.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualLine.h"
#include "sim/ds2480b/Ds2480bEmulator.h"
#include "sim/ds2480b/PtyClock.h"
#include "store/Cp1251.h"
#include "store/Database.h"
#include "store/EventInsert.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreOpen.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace kordan;

constexpr int Blocks = 16;
constexpr int WordsPerBlock = 126; // 16 x 126 = 2016, the whole data area
// Fixed instants for the decoding in both benchmarks, so every iteration turns each event word
// into the same date and time texts.
const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));
const QDateTime Now(QDate(2026, 12, 12), QTime(8, 0));

using bench::NoLog;

// Built anew by each caller: the save benchmark decodes it once before its loop, and the serial
// benchmark copies it into the device at every iteration.
std::vector<uint8_t> fullImage() {
    return bench::dsdImage(Blocks, WordsPerBlock);
}

// Each page is the 32 bytes at offset 32 * p of the image. Table pages 0 through
// lastTablePage(Blocks) go to BlockTableScan, and its blocks seed DataScan. The result is read
// from the table scan after the data pages are added.
std::vector<dsd::CEventsOfERD> blocksOf(const std::vector<uint8_t>& m) {
    dsd::BlockTableScan table(Blocks, false);
    dsd::Page page;
    for (int p = 0; p <= dsd::lastTablePage(Blocks); ++p) {
        std::copy_n(m.begin() + 32 * p, 32, page.begin());
        table.addPage(page);
    }
    dsd::DataScan data(table.blocks(), false);
    // table.end() is compared with the byte offset of the page, so the scan stops at the first
    // page that starts at or past it.
    for (int p = dsd::FirstDataPage; 32 * p < table.end(); ++p) {
        std::copy_n(m.begin() + 32 * p, 32, page.begin());
        data.addPage(p, page);
    }
    return table.blocks();
}

// The registers are empty and local to this call, and only the database handle is returned; the
// caller treats a null handle as a failed open.
std::shared_ptr<store::Database> freshStore(const QString& path) {
    store::Register marks(store::RegisterKind::Marks), erds(store::RegisterKind::Erd);
    return store::openStore(path, true, marks, erds).db;
}

void BM_DsdSaveFullDsd(benchmark::State& state) {
    const std::vector<dsd::CEventsOfERD> blocks = blocksOf(fullImage());
    // The rows as SQLite alone gets them: ready Windows-1251 texts.
    std::vector<std::vector<std::array<QByteArray, 4>>> rows;
    // Decoding and encoding happen here, before the loop, so the SQLite-alone timing holds only
    // binding, stepping and committing. encode yields an optional that is dereferenced, so every
    // text must be representable in Windows-1251.
    for (const auto& b : blocks) {
        rows.emplace_back();
        for (int64_t e : b.Events) {
            const dsd::StoredEvent s = dsd::storedEvent(b.ErdNumber, e, Epoch, Now);
            rows.back().push_back({*store::cp1251::encode(s.erd), *store::cp1251::encode(s.mark),
                                   *store::cp1251::encode(s.date), *store::cp1251::encode(s.time)});
        }
    }
    double program = 0, alone = 0;
    int iterations = 0;
    for (auto _ : state) {
        // A new folder and two new stores per iteration, so both sides always insert into empty
        // tables and INSERT OR IGNORE never meets an existing row.
        QTemporaryDir dir;
        auto db = freshStore(dir.filePath("program.dbs"));
        auto other = freshStore(dir.filePath("alone.dbs"));
        if (!db || !other) {
            state.SkipWithError("no store");
            return;
        }
        // Both stores sync fully on commit, so each block's commit costs the same disk work on
        // both sides.
        db->exec("PRAGMA synchronous=FULL;");
        other->exec("PRAGMA synchronous=FULL;");
        QElapsedTimer t;
        t.start();
        // Constructing EventInsert is inside the program's timing.
        store::EventInsert insert(*db);
        int saved = 0;
        for (const auto& b : blocks)
            saved += dsd::saveBlock(insert, b, Epoch, Now).committed ? int(b.Events.size()) : 0;
        program += double(t.nsecsElapsed()) / 1e6;
        if (saved != Blocks * WordsPerBlock) {
            state.SkipWithError("not every event saved");
            return;
        }

        t.restart();
        sqlite3_stmt* s = nullptr;
        // One statement prepared for all rows; it is reset before each row's binds, and
        // SQLITE_TRANSIENT makes SQLite copy the bytes.
        sqlite3_prepare_v2(other->handle(), store::InsertEvent, -1, &s, nullptr);
        for (const auto& block : rows) {
            // One BEGIN and COMMIT per block: 16 transactions, as many as the program's save
            // makes.
            sqlite3_exec(other->handle(), "BEGIN;", nullptr, nullptr, nullptr);
            for (const auto& r : block) {
                sqlite3_reset(s);
                for (int i = 0; i < 4; ++i)
                    sqlite3_bind_text(s, i + 1, r[size_t(i)].constData(), int(r[size_t(i)].size()),
                                      SQLITE_TRANSIENT);
                sqlite3_step(s);
            }
            sqlite3_exec(other->handle(), "COMMIT;", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(s);
        alone += double(t.nsecsElapsed()) / 1e6;
        ++iterations;
    }
    state.counters["events"] = Blocks * WordsPerBlock;
    state.counters["program_ms"] = program / iterations;
    state.counters["sqlite_ms"] = alone / iterations;
    // Both sums cover the same iterations, so their ratio equals the ratio of the per-iteration
    // means reported above.
    state.counters["ratio"] = program / alone;
}

void BM_DsdFullDownloadSerial(benchmark::State& state) {
    sim::VirtualLine line;
    auto& device = line.emplace<sim::DS1996>(0x3C4D5EULL);
    const std::vector<uint8_t> image = fullImage();
    sim::Ds2480bEmulator emulator(line);
    if (!emulator.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // 1000 microseconds of modeled host turnaround, the 1 ms of the file's heading.
    emulator.setTurnaroundMicros(1000);
    link::PortMap ports;
    ports.setPath(1, emulator.path());
    link::SerialAdapterOptions options;
    options.clock = &sim::ptyClock(); // baud changes that a loaded machine cannot outrun
    link::SerialAdapter lib(ports, options);
    const int32_t h = lib.startSession(1);
    // A session handle is positive, and setup returns 1 when the adapter is ready.
    if (h <= 0 || lib.setup(h) != 1) {
        state.SkipWithError("adapter not set up");
        return;
    }
    sim::Ds2480bStats stats;
    dsd::DownloadResult r;
    for (auto _ : state) {
        // Restoring the full image before each download means every iteration reads the same 2016
        // events, whatever the previous download left in the device.
        std::copy(image.begin(), image.end(), device.memory().begin());
        QTemporaryDir dir;
        store::Register marks(store::RegisterKind::Marks), erds(store::RegisterKind::Erd);
        auto db = store::openStore(dir.filePath("kordan.dbs"), true, marks, erds).db;
        dsd::DeviceDsdMemory memory({lib, h, device.rom()});
        NoLog log;
        NoProgress progress;
        store::OperationContext c{
            {db.get(), true, true, {}, 0}, erds, marks, log, progress, [] { return Now; }, Epoch};
        // Stats are reset just before the download, so stats holds only the last iteration's
        // transactions.
        emulator.resetStats();
        r = dsd::downloadEvents(memory, c, {true, true, true}, {0x0C, dir.filePath("dsd-images")});
        stats = emulator.stats();
    }
    // Only the result of the last iteration is checked.
    if (!r.cleared || r.eventsSaved != Blocks * WordsPerBlock) {
        state.SkipWithError("the download did not complete");
        return;
    }
    state.counters["modeled_s"] = stats.modeledMicros / 1e6;
    state.counters["bus_s"] = stats.busMicros / 1e6;
    // A ratio of 1.2 means the modeled download took 20% longer than the 1-Wire bus time alone.
    state.counters["ratio"] = stats.modeledMicros / stats.busMicros;
    lib.endSession(h);
}

// Five iterations, averaged by the division by iterations above.
BENCHMARK(BM_DsdSaveFullDsd)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsdFullDownloadSerial)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
