// Field traces played back through the main window's poll: a trace the program wrote at a
// reader (fixtures/ds1994-field.trace: kordan --trace against the simulator with the device of
// fixtures/ds1994-field.json), and traces recorded here on the virtual bus.
#include "link/ErrorCodes.h"
#include "link/Trace.h"
#include "link/TracingLibrary.h"
#include "sim/DS1994.h"
#include "sim/ReplayLibrary.h"
#include "sim/VirtualBus.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QLabel>
#include <QLocale>
#include <fstream>
#include <gtest/gtest.h>

namespace kordan {
namespace {

std::vector<link::TraceLine> readTraceFile(const std::string& path) {
    std::ifstream in(path);
    int bad = 0;
    auto lines = link::readTrace(in, &bad);
    EXPECT_TRUE(lines) << path << ": line " << bad;
    return lines ? *lines : std::vector<link::TraceLine>{};
}

struct Replay : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    std::unique_ptr<WindowSet> windows;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        windows = std::make_unique<WindowSet>(state, prompt, dir.path());
        state.PortManual = true;
        state.PortIndex = 0; // COM1
    }
    QString status() const { return FMain->LPortStatus->text(); }
};

TEST_F(Replay, AFieldTraceOfTheProgramPlaysBackThroughThePoll) {
    sim::ReplayLibrary replay(readTraceFile(KORDAN_FIXTURES "/ds1994-field.trace"));
    ASSERT_TRUE(replay.valid()) << replay.divergence();
    FMain->reader().setLibrary(&replay);

    // The first tick recognises the SynchroClock and reads its registers, stopped at the
    // scenario's time.
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, DeviceClockMemory);
    EXPECT_EQ(FMain->LDevice->text(), QString::fromUtf8("Синхрочасы с памятью"));
    EXPECT_EQ(FMain->LDTClock->text(), QString::fromUtf8("15 января 2026 10:20:30"));
    EXPECT_EQ(FMain->LTouchCount->text(), "1");
    EXPECT_TRUE(status().endsWith("00005A3C77 04]")) << status().toStdString();
    // Two more ticks with the device, three after it was lifted, one when the simulator ended.
    for (int i = 0; i < 5; ++i)
        FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, DeviceNone);
    EXPECT_EQ(status(), QString::fromUtf8("Нет устройства в адаптере"));
    FMain->TmrTimer();
    EXPECT_TRUE(status().startsWith("HardwareSpecificError")) << status().toStdString();
    EXPECT_EQ(replay.callsLeft(), 0u);
    EXPECT_EQ(replay.divergence(), "");
}

// Recorded on the virtual bus and played back: the window ends where it ended; a poll that
// takes another way than the recording is caught at the first call that differs.
TEST_F(Replay, ARecordingPlaysBackAndADifferentWayIsCaught) {
    sim::VirtualLine line;
    sim::VirtualBus bus(line);
    sim::ManualClock time;
    auto& clock = line.emplace<sim::DS1994>(0x77ULL, time);
    clock.setClock(12345678, false);
    link::TraceWriter trace;
    ASSERT_TRUE(trace.open(dir.file("poll.trace").toStdString()));
    link::TracingLibrary traced(bus, trace);
    FMain->reader().setLibrary(&traced);
    FMain->TmrTimer();
    FMain->TmrTimer();
    ASSERT_EQ(state.DeviceKind, DeviceClockMemory);
    const QString recordedClock = FMain->LDTClock->text();
    const QString recordedStatus = status();
    line.takeAll();
    FMain->TmrTimer();
    ASSERT_EQ(state.DeviceKind, DeviceNone);

    auto fresh = [&] {
        state.SessionOpen = state.AdapterReady = false;
        state.DeviceKind = DeviceNone;
        FMain->LDTClock->clear();
    };
    fresh();
    const auto lines = readTraceFile(dir.file("poll.trace").toStdString());
    {
        sim::ReplayLibrary replay(lines);
        FMain->reader().setLibrary(&replay);
        FMain->TmrTimer();
        FMain->TmrTimer();
        EXPECT_EQ(state.DeviceKind, DeviceClockMemory);
        EXPECT_EQ(FMain->LDTClock->text(), recordedClock);
        EXPECT_EQ(status(), recordedStatus);
        FMain->TmrTimer();
        EXPECT_EQ(state.DeviceKind, DeviceNone);
        EXPECT_EQ(replay.callsLeft(), 0u);
        EXPECT_EQ(replay.divergence(), "");
        FMain->TmrTimer();
        EXPECT_EQ(replay.divergence(), "call 12: touchReset 1 after the recording");
    }

    // The window believes a DSD lies on the reader: it reads a page where the recording read
    // the clock's registers.
    fresh();
    sim::ReplayLibrary replay(lines);
    FMain->reader().setLibrary(&replay);
    FMain->TmrTimer(); // recognises the clock
    state.DeviceKind = DeviceDsd;
    FMain->TmrTimer();
    EXPECT_EQ(replay.divergence(), "call 10: block 1 44, recorded block 1 42");
    FMain->reader().setLibrary(nullptr);
}

} // namespace
} // namespace kordan
