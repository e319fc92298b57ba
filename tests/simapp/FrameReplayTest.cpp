// A field trace's frames played to the adapter emulator: the trace the program wrote against
// the simulator (tests/link/fixtures) gives the same answers from the emulator with the
// same device, and a device that differs shows where.
#include "sim/ds2480b/FrameReplay.h"

#include "link/Trace.h"
#include "sim/DS1994.h"
#include "sim/TimeSource.h"
#include "sim/VirtualLine.h"
#include "sim/app/Scenario.h"

#include <fstream>
#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

std::vector<link::TraceLine> fieldTrace() {
    std::ifstream in(KORDAN_FIXTURES "/ds1994-field.trace");
    const auto lines = link::readTrace(in);
    EXPECT_TRUE(lines);
    return lines ? *lines : std::vector<link::TraceLine>{};
}

// The simulator lifted the device between the program's ticks at 2.4 s and 3.2 s.
constexpr double LiftedAt = 3.0;

std::unique_ptr<VirtualDevice> fieldDevice(TimeSource& clock) {
    ScenarioResult loaded =
        loadScenario(KORDAN_FIXTURES "/ds1994-field.json", QDateTime::currentDateTime(), &clock);
    EXPECT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
    return std::move(loaded.scenario.devices.at(0).device);
}

TEST(FrameReplay, AFieldTraceGetsTheRecordedAnswersFromTheEmulator) {
    const auto trace = fieldTrace();
    ManualClock clock; // the scenario's clock stands still
    VirtualLine line;
    line.put(fieldDevice(clock));
    Ds2480bModel model(line);
    int lifts = 0;
    const auto differences = replayFrames(trace, model, [&](const link::TraceLine& l) {
        if (l.seconds >= LiftedAt && !line.devices().empty()) {
            line.takeAll();
            ++lifts;
        }
    });
    EXPECT_EQ(lifts, 1);
    for (const FrameDifference& d : differences)
        ADD_FAILURE() << "line " << d.line << ": recorded " << link::hexBytes(d.recorded)
                      << ", emulated " << link::hexBytes(d.emulated);
}

TEST(FrameReplay, ADeviceThatDiffersShowsInTheFramesThatReadIt) {
    const auto trace = fieldTrace();
    ManualClock clock;
    VirtualLine line;
    auto device = fieldDevice(clock);
    auto& ds1994 = dynamic_cast<DS1994&>(*device);
    ds1994.setClock(ds1994.clockSeconds() + 1, false);
    line.put(std::move(device));
    Ds2480bModel model(line);
    const auto differences = replayFrames(trace, model, [&](const link::TraceLine& l) {
        if (l.seconds >= LiftedAt)
            line.takeAll();
    });
    // The register page is read once per tick, three times.
    ASSERT_EQ(differences.size(), 3u);
    for (const FrameDifference& d : differences) {
        ASSERT_EQ(d.recorded.size(), 42u);
        EXPECT_EQ(d.emulated[15], uint8_t(d.recorded[15] + 1)) << "the seconds' low byte";
    }
}

} // namespace
} // namespace kordan::sim
