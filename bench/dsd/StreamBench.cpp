// Streamed DSD downloads against today's page-by-page reads, both in the same run, through the
// serial driver and the DS2480B emulator's time model:
//  - a full DSD at overdrive with 1 ms and with 16 ms of host turnaround (a USB converter
//    without low latency);
//  - a full DSD at standard speed, against the 1-Wire time of two streamed passes;
//  - a DSD of four blocks of 400 events: time per page needed, against the full DSD's.
#include "DsdBenchImage.h"
#include "app/Progress.h"
#include "dsd/DsdDownload.h"
#include "dsd/DsdMemory.h"
#include "link/SerialAdapter.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualLine.h"
#include "sim/ds2480b/Ds2480bEmulator.h"
#include "sim/ds2480b/PtyClock.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreOpen.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kordan;

const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));
const QDateTime Now(QDate(2026, 12, 12), QTime(8, 0));

struct Timed {
    double modeled = 0; // seconds
    double bus = 0;
    int pages = 0; // pages the download needed (page 0, the table, the data)
    bool ok = false;
};

Timed download(sim::Ds2480bEmulator& emulator, link::SerialAdapter& lib, int32_t h,
               sim::DS1996& device, bool streaming) {
    QTemporaryDir dir;
    store::Register marks(store::RegisterKind::Marks), erds(store::RegisterKind::Erd);
    auto db = store::openStore(dir.filePath("kordan.dbs"), true, marks, erds).db;
    dsd::DeviceDsdMemory memory({lib, h, device.rom()});
    memory.setStreaming(streaming);
    bench::NoLog log;
    NoProgress progress;
    store::OperationContext c{
        {db.get(), true, true, {}, 0}, erds, marks, log, progress, [] { return Now; }, Epoch};
    emulator.resetStats();
    const dsd::DownloadResult r =
        dsd::downloadEvents(memory, c, {false, false, false}, {0x0C, dir.filePath("dsd-images")});
    const sim::Ds2480bStats s = emulator.stats();
    Timed t;
    t.modeled = s.modeledMicros / 1e6;
    t.bus = s.busMicros / 1e6;
    t.ok = r.readOk && r.eventsRead > 0 && r.eventsSaved == r.eventsRead;
    return t;
}

// Both ways on one adapter set up on the emulator; what failed, or null.
const char* bothWays(const std::vector<uint8_t>& memory, double turnaround, bool overdrive,
                     Timed& streamed, Timed& paged) {
    sim::VirtualLine line;
    auto& device = line.emplace<sim::DS1996>(0x3C4D5EULL);
    std::copy(memory.begin(), memory.end(), device.memory().begin());
    sim::Ds2480bEmulator emulator(line);
    if (!emulator.start())
        return "no pseudo-terminal";
    emulator.setTurnaroundMicros(turnaround);
    link::PortMap ports;
    ports.setPath(1, emulator.path());
    link::SerialAdapterOptions options;
    options.overdrive = overdrive;
    options.clock = &sim::ptyClock(); // baud changes that a loaded machine cannot outrun
    options.detectBudget = std::chrono::milliseconds(1500);
    link::SerialAdapter lib(ports, options);
    const int32_t h = lib.startSession(1);
    if (h <= 0 || (lib.setup(h) != 1 && lib.setup(h) != 1))
        return "adapter not set up";
    streamed = download(emulator, lib, h, device, true);
    paged = download(emulator, lib, h, device, false);
    lib.endSession(h);
    return streamed.ok && paged.ok ? nullptr : "a download failed";
}

// One run of both ways in the benchmark's loop.
bool bothWays(benchmark::State& state, const std::vector<uint8_t>& memory, double turnaround,
              bool overdrive, Timed& streamed, Timed& paged) {
    const char* error = nullptr;
    for (auto _ : state)
        error = bothWays(memory, turnaround, overdrive, streamed, paged);
    if (error)
        state.SkipWithError(error);
    return error == nullptr;
}

void report(benchmark::State& state, const Timed& streamed, const Timed& paged) {
    state.counters["streamed_s"] = streamed.modeled;
    state.counters["paged_s"] = paged.modeled;
    state.counters["speedup"] = paged.modeled / streamed.modeled;
}

constexpr int FullBlocks = 16, FullWords = 126; // 2016 words: the whole data area

void BM_DsdStreamFullOverdrive1ms(benchmark::State& state) {
    state.SetLabel("full DSD, overdrive, 1 ms turnaround (target <= 1.6 s)");
    Timed s, p;
    if (bothWays(state, bench::dsdImage(FullBlocks, FullWords), 1000, true, s, p))
        report(state, s, p);
}

void BM_DsdStreamFullOverdrive16ms(benchmark::State& state) {
    state.SetLabel("full DSD, overdrive, 16 ms turnaround (target <= 2.5 s)");
    Timed s, p;
    if (bothWays(state, bench::dsdImage(FullBlocks, FullWords), 16000, true, s, p))
        report(state, s, p);
}

// The 1-Wire time of two streamed passes over the pages a full download needs: the table
// (pages 0-3) and the data area, each pass a reset and a Read Memory frame.
double twoPassesBusSeconds(int tablePages, int dataPages) {
    auto pass = [](int pages) {
        return 1096 + (12 + 32.0 * pages) * 480;
    };
    return 2 * (pass(tablePages) + pass(dataPages)) / 1e6;
}

void BM_DsdStreamFullStandard1ms(benchmark::State& state) {
    state.SetLabel("full DSD, standard speed, 1 ms turnaround (target <= 1.15 x two passes)");
    Timed s, p;
    if (!bothWays(state, bench::dsdImage(FullBlocks, FullWords), 1000, false, s, p))
        return;
    report(state, s, p);
    const double passes = twoPassesBusSeconds(4, 252);
    state.counters["two_passes_bus_s"] = passes;
    state.counters["streamed_of_passes"] = s.modeled / passes;
    state.counters["paged_of_passes"] = p.modeled / passes;
}

void BM_DsdStreamFourBlocks(benchmark::State& state) {
    state.SetLabel("4 blocks of 400 events, overdrive, 1 ms: time per page needed");
    Timed s, p, full, fullPaged;
    if (!bothWays(state, bench::dsdImage(4, 400), 1000, true, s, p))
        return;
    if (const char* error =
            bothWays(bench::dsdImage(FullBlocks, FullWords), 1000, true, full, fullPaged)) {
        state.SkipWithError(error);
        return;
    }
    report(state, s, p);
    const int pages = 4 * 400 * 4 / 32; // data pages needed
    const int fullPages = FullBlocks * FullWords * 4 / 32;
    state.counters["data_pages"] = pages;
    state.counters["streamed_ms_per_page"] = 1e3 * s.modeled / pages;
    state.counters["full_streamed_ms_per_page"] = 1e3 * full.modeled / fullPages;
    state.counters["paged_ms_per_page"] = 1e3 * p.modeled / pages;
}

BENCHMARK(BM_DsdStreamFullOverdrive1ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsdStreamFullOverdrive16ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsdStreamFullStandard1ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DsdStreamFourBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
