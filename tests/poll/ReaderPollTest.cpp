// The presence poll on the reader, over a virtual bus: what a tick shows, what its link
// steps showed, and the PC clock it is given.
#include "poll/ReaderPoll.h"

#include "link/ErrorTexts.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "sim/TimeSource.h"
#include "sim/VirtualBus.h"

#include <gtest/gtest.h>

namespace kordan::poll {
namespace {

struct OnTheReader : ::testing::Test {
    sim::ManualClock clock{1'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    ProgramState state;
    link::Reader reader{state};
    const QDateTime moment{QDate(2026, 12, 12), QTime(15, 0)};
    std::function<QDateTime()> now = [this] {
        return moment;
    };

    OnTheReader() {
        state.ExeDir = "/nonexistent/";
        state.PortManual = true;
        state.PortIndex = 0; // COM1
        state.MainStoreOpen = true;
        reader.setLibrary(&bus);
    }
    PollView tick() { return poll::tick(reader, nullptr, now); }
};

TEST_F(OnTheReader, ATickBringsTheLinkUpAndShowsTheDeviceWithTheGivenClock) {
    auto& d = line.emplace<sim::DS1994>(0x77ull, clock);
    d.setClock(3600);
    const PollView v = tick();
    EXPECT_TRUE(state.SessionOpen && state.AdapterReady && state.DevicePresent);
    EXPECT_EQ(state.DeviceKind, DeviceClockMemory);
    EXPECT_EQ(v.device, QString::fromUtf8("Синхрочасы с памятью"));
    EXPECT_TRUE(v.portStatus && v.portStatus->contains(QString::fromUtf8("DS1994")))
        << v.portStatus.value_or("(none)").toStdString();
    EXPECT_TRUE(std::equal(d.rom().begin(), d.rom().end(), state.DeviceBuffer.begin()));
    // The SynchroClock page compares with the clock the poll was given.
    EXPECT_EQ(state.PcClockTime, moment);
    EXPECT_EQ(v.pcText, clockDisplay(moment));
    EXPECT_EQ(v.drawPc, moment);
    // Every step succeeded: the link status says nothing.
    EXPECT_FALSE(v.linkStatus.text || v.linkStatus.red || v.linkStatus.dropDevice);
}

TEST_F(OnTheReader, WhatTheLinkStepsShowedComesBackWithTheView) {
    line.emplace<sim::DS1996>(1);
    bus.setPortAvailable(1, false);
    PollView v = tick();
    EXPECT_FALSE(state.SessionOpen);
    EXPECT_EQ(v.linkStatus.text, link::portUnavailableText());
    EXPECT_EQ(v.linkStatus.red, true);
    EXPECT_TRUE(v.linkStatus.dropDevice);

    // A failed search is the library's error text in red; the reader shows nothing.
    bus.setPortAvailable(1, true);
    bus.force(sim::LibraryCall::First, -1);
    v = tick();
    EXPECT_TRUE(state.SessionOpen && state.AdapterReady);
    EXPECT_EQ(v.linkStatus.text,
              link::errorStatusText(link::errorFilePath(state.ExeDir, state.ProgramDir),
                                    link::NetworkErrors, -1));
    EXPECT_EQ(v.linkStatus.red, true);
    EXPECT_EQ(v.device, QString());
    EXPECT_EQ(state.DeviceKind, DeviceNone);

    // The next tick starts afresh: its own steps succeeded and say nothing.
    v = tick();
    EXPECT_EQ(state.DeviceKind, DeviceDsd);
    EXPECT_FALSE(v.linkStatus.text || v.linkStatus.red);
    EXPECT_TRUE(v.dsdClear.has_value());
}

TEST_F(OnTheReader, WithoutALibraryTheTickSaysThePortIsUnavailable) {
    reader.setLibrary(nullptr);
    const PollView v = tick();
    EXPECT_FALSE(state.SessionOpen || state.AdapterReady || state.DevicePresent);
    EXPECT_EQ(v.linkStatus.text, link::portUnavailableText());
    EXPECT_FALSE(v.device);
}

} // namespace
} // namespace kordan::poll
