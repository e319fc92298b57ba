// Reading a whole DS1996 (256 pages) through the serial driver and the DS2480B emulator with
// the page read of the device memory core: per page two transactions, each a bus reset and a
// 44-byte frame (Match ROM, the ROM, Read Memory, TA1, TA2, 32 bytes read). The emulator's time
// model gives what a real adapter would take with 1 ms of host turnaround per write. The
// standard-speed figures are the driver with overdrive off; the overdrive one runs both.
#include "devices/DeviceMemory.h"
#include "link/SerialAdapter.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualLine.h"
#include "sim/ds2480b/Ds2480bEmulator.h"
#include "sim/ds2480b/PtyClock.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

using namespace kordan;

constexpr int Pages = 256;

// Reads every page on a fresh session of an adapter with these options; false when a page
// read failed or came back wrong.
bool readAllPages(sim::Ds2480bEmulator& emulator, const link::PortMap& ports,
                  const link::SerialAdapterOptions& options, sim::DS1996& dsd,
                  sim::Ds2480bStats& stats) {
    link::SerialAdapterOptions paced = options;
    paced.clock = &sim::ptyClock(); // baud changes that a loaded machine cannot outrun
    link::SerialAdapter lib(ports, paced);
    const int32_t h = lib.startSession(1);
    // As the poll does at its next tick, a set-up that failed is tried once more.
    if (h <= 0 || (lib.setup(h) != 1 && lib.setup(h) != 1))
        return false;
    const devices::Device device{lib, h, dsd.rom()};
    emulator.resetStats();
    for (int page = 0; page < Pages; ++page) {
        std::array<uint8_t, devices::ReadMemoryFrame> buffer{};
        const auto ta = uint16_t(page * devices::PageSize);
        if (!devices::readPage(device, uint8_t(ta & 0xFF), uint8_t(ta >> 8), buffer) ||
            !std::equal(buffer.begin() + 12, buffer.end(), dsd.page(page).begin()))
            return false;
    }
    stats = emulator.stats();
    lib.endSession(h);
    return true;
}

// The whole DS1996 at overdrive and, in the same run, at standard speed: the modeled time at
// overdrive against the standard-speed bus time of the same transactions.
void BM_SerialReadDsdOverdrive(benchmark::State& state) {
    state.SetLabel("overdrive, 115200, 1 ms turnaround");
    sim::VirtualLine line;
    auto& dsd = line.emplace<sim::DS1996>(0x00004D2C1BULL);
    for (int i = 0; i < dsd.memorySize(); ++i)
        dsd.memory()[size_t(i)] = uint8_t(i * 7 + i / 256);
    sim::Ds2480bEmulator emulator(line);
    if (!emulator.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emulator.setTurnaroundMicros(1000);
    link::PortMap ports;
    ports.setPath(1, emulator.path());
    link::SerialAdapterOptions standardOptions;
    standardOptions.overdrive = false;
    sim::Ds2480bStats fast, standard;
    for (auto _ : state) {
        if (!readAllPages(emulator, ports, link::SerialAdapterOptions{}, dsd, fast) ||
            !readAllPages(emulator, ports, standardOptions, dsd, standard)) {
            state.SkipWithError("a page read failed");
            return;
        }
    }
    state.counters["modeled_s"] = fast.modeledMicros / 1e6;
    state.counters["od_bus_s"] = fast.busMicros / 1e6;
    state.counters["std_modeled_s"] = standard.modeledMicros / 1e6;
    state.counters["std_bus_s"] = standard.busMicros / 1e6;
    state.counters["of_std_bus"] = fast.modeledMicros / standard.busMicros;
    state.counters["turnarounds_per_page"] = double(fast.hostWrites) / Pages;
    state.counters["overruns"] = double(fast.overruns);
}

void readWholeDsd(benchmark::State& state, int baud, int lineLimit, bool idealBuffer) {
    sim::VirtualLine line;
    auto& dsd = line.emplace<sim::DS1996>(0x00004D2C1BULL);
    for (int i = 0; i < dsd.memorySize(); ++i)
        dsd.memory()[size_t(i)] = uint8_t(i * 7 + i / 256);
    sim::Ds2480bEmulator emulator(line);
    if (!emulator.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emulator.setTurnaroundMicros(1000);
    emulator.setLineLimitBaud(lineLimit);
    emulator.setUnlimitedReceiveBuffer(idealBuffer);
    link::PortMap ports;
    ports.setPath(1, emulator.path());
    link::SerialAdapterOptions options;
    options.baud = baud;
    options.overdrive = false; // standard speed: see BM_SerialReadDsdOverdrive
    options.clock = &sim::ptyClock();
    options.detectBudget = std::chrono::milliseconds(1500); // for the longer pauses
    link::SerialAdapter lib(ports, options);
    const int32_t h = lib.startSession(1);
    // As the poll does at its next tick, a set-up that failed is tried once more.
    if (h <= 0 || (lib.setup(h) != 1 && lib.setup(h) != 1)) {
        state.SkipWithError("adapter not set up");
        return;
    }

    const devices::Device device{lib, h, dsd.rom()};
    sim::Ds2480bStats stats;
    for (auto _ : state) {
        emulator.resetStats();
        for (int page = 0; page < Pages; ++page) {
            std::array<uint8_t, devices::ReadMemoryFrame> buffer{};
            const auto ta = uint16_t(page * devices::PageSize);
            if (!devices::readPage(device, uint8_t(ta & 0xFF), uint8_t(ta >> 8), buffer) ||
                !std::equal(buffer.begin() + 12, buffer.end(), dsd.page(page).begin())) {
                state.SkipWithError("a page read failed");
                return;
            }
        }
        stats = emulator.stats();
    }
    state.counters["link_baud"] = lib.linkBaud(h);
    state.counters["modeled_s"] = stats.modeledMicros / 1e6;
    state.counters["bus_s"] = stats.busMicros / 1e6;
    state.counters["ratio"] = stats.modeledMicros / stats.busMicros;
    state.counters["turnarounds_per_page"] = double(stats.hostWrites) / Pages;
    state.counters["overruns"] = double(stats.overruns);
    lib.endSession(h);
}

// The driver as it runs: its default link rate.
void BM_SerialReadDsd(benchmark::State& state) {
    state.SetLabel("driver rate, 1 ms turnaround");
    readWholeDsd(state, link::SerialAdapterOptions{}.baud, 0, false);
}
// A line that only carries 9600 baud: the driver's fallback.
void BM_SerialReadDsdFallback9600(benchmark::State& state) {
    state.SetLabel("fallback 9600, 1 ms turnaround");
    readWholeDsd(state, link::SerialAdapterOptions{}.baud, 9600, false);
}
// What-if only: 115200 baud with an adapter that buffers any number of characters. A real
// DS2480B holds one waiting character and would lose most of each frame at this rate.
void BM_SerialReadDsdIdealBuffer115200(benchmark::State& state) {
    state.SetLabel("what-if: 115200 without the one-byte buffer (no real DS2480B)");
    readWholeDsd(state, 115200, 0, true);
}

BENCHMARK(BM_SerialReadDsd)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialReadDsdFallback9600)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialReadDsdIdealBuffer115200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialReadDsdOverdrive)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
