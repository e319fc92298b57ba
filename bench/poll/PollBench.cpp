// One tick of the presence poll with a SynchroClock with memory on an in-process virtual reader:
// the whole tick, and the same tick's 1-Wire transactions alone. Their difference is what the
// poll itself costs (target: under 2 ms of CPU).
#include "app/ProgramState.h"
#include "app/Prompt.h"
#include "devices/DeviceMemory.h"
#include "sim/DS1994.h"
#include "sim/TimeSource.h"
#include "sim/VirtualBus.h"
#include "sim/VirtualLine.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace kordan {
namespace {

class SilentPrompt : public Prompt {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void error(const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return false; }
};

struct Bench {
    Bench() {
        auto& d = line.emplace<sim::DS1994>(0x77ull, clock);
        d.setClock(500'000'000);
        auto regs = d.registers();
        regs[0x12] = 40;
        regs[0x16] = 0xAA;
        d.setRegisters(regs);
        windows = std::make_unique<WindowSet>(state, prompt, dir.path());
        FMain->reader().setLibrary(&bus);
        state.PortManual = true;
        state.PortIndex = 0;
        FMain->TmrTimer(); // session, set-up and recognition: the ticks after this one show
    }
    QTemporaryDir dir;
    ProgramState state;
    SilentPrompt prompt;
    sim::ManualClock clock{1'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    std::unique_ptr<WindowSet> windows;
};

void BM_PollTickDs1994(benchmark::State& st) {
    Bench b;
    for (auto _ : st) {
        FMain->TmrTimer();
        b.clock.advance(800'000);
    }
    st.SetLabel(b.state.DeviceKind == DeviceClockMemory ? "tick with DS1994 shown"
                                                        : "DEVICE NOT SHOWN");
}
BENCHMARK(BM_PollTickDs1994)->Unit(benchmark::kMicrosecond);

void BM_PollTickTransactionsOnly(benchmark::State& st) {
    Bench b;
    std::array<uint8_t, 42> frame{};
    const devices::Device device = *FMain->reader().device();
    for (auto _ : st) {
        benchmark::DoNotOptimize(b.bus.touchReset(b.state.SessionHandle));
        benchmark::DoNotOptimize(devices::readTimeKeepingReg(device, frame));
        b.clock.advance(800'000);
    }
}
BENCHMARK(BM_PollTickTransactionsOnly)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kordan
