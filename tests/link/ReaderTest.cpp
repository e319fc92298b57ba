// The reader as the program drives it: the link steps with what they show, the device on the
// reader, the end of a session and the port rating.
#include "link/Reader.h"

#include "devices/DeviceMemory.h"
#include "link/ErrorTexts.h"
#include "sim/CallRecorder.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"

#include <gtest/gtest.h>

namespace kordan::link {
namespace {

// Builds a LinkStep as the reader would. It is red only when it failed and either says something
// or drops the device, so step(false, {}) is neither red nor shown.
LinkStep step(bool ok, std::optional<QString> text, std::optional<QString> detail = {},
              bool drop = false) {
    LinkStep s;
    s.ok = ok;
    s.red = !ok && (text || drop);
    s.text = std::move(text);
    s.detail = std::move(detail);
    s.dropDevice = drop;
    return s;
}

// These cases show how LinkStatus::add folds steps. The text comes from the last step that has
// text, and the detail goes with that text, so a later text without detail clears it. Once red,
// the status stays red after a success.
TEST(LinkStatus, TheLastStepThatSaysSomethingWins) {
    const struct {
        const char* name;
        std::vector<LinkStep> steps;
        std::optional<QString> text, detail;
        std::optional<bool> red;
        bool drop;
    } cases[] = {
        {"nothing said", {step(true, {}), step(true, {})}, {}, {}, {}, false},
        {"a failure", {step(true, {}), step(false, "A", {}, true)}, "A", {}, true, true},
        {"text and its detail", {step(false, "A", "why A")}, "A", "why A", true, false},
        {"a later text takes its own detail",
         {step(false, "A", "why A"), step(false, "B")},
         "B",
         {},
         true,
         false},
        {"a red step without text keeps the text",
         {step(false, "A", "why A"), step(false, {}, {}, true)},
         "A",
         "why A",
         true,
         true},
        {"a success after a failure leaves it shown",
         {step(false, "A", {}, true), step(true, {})},
         "A",
         {},
         true,
         true},
    };
    // Each case folds its steps in order into a fresh LinkStatus. The value add returns is the ok
    // of the step just added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkStatus shown;
        bool last = false;
        for (const LinkStep& s : c.steps)
            last = shown.add(s);
        // Only the final return is checked, against the last step's ok.
        EXPECT_EQ(last, c.steps.back().ok);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.detail, c.detail);
        EXPECT_EQ(shown.red, c.red);
        EXPECT_EQ(shown.dropDevice, c.drop);
    }
}

// Members are built in declaration order, and each one is constructed from the one before it. The
// CallRecorder wraps the bus and is the reader's library, so tests can count the calls the reader
// makes.
struct OnTheBus : ::testing::Test {
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    sim::CallRecorder calls{bus};
    ProgramState state;
    Reader reader{state};

    // With PortManual set, the reader works on PortIndex 0, which is COM1 and bus port 1, without
    // rating any port.
    OnTheBus() {
        state.ExeDir = "/nonexistent/";
        state.PortManual = true;
        state.PortIndex = 0; // COM1
        reader.setLibrary(&calls);
    }
    // Copies the device's ROM into DeviceBuffer at buf::Rom. The reader's device then addresses
    // exactly that ROM.
    void addressed(const sim::VirtualDevice& d) {
        std::copy(d.rom().begin(), d.rom().end(), state.DeviceBuffer.begin() + buf::Rom);
    }
};

TEST_F(OnTheBus, StepsThatLoseTheDeviceForgetItsKind) {
    line.emplace<sim::DS1996>(1);
    state.DeviceKind = DeviceDsd;
    ASSERT_TRUE(reader.startSession().ok);
    ASSERT_TRUE(reader.setup().ok);
    EXPECT_TRUE(reader.reset().ok);
    EXPECT_EQ(state.DeviceKind, DeviceDsd);

    // With the line emptied, the reset finds no presence pulse.
    line.takeAll();
    const LinkStep empty = reader.reset();
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.text, resetFailureText(0));
    EXPECT_EQ(state.DeviceKind, DeviceNone);

    // A library error is shown but keeps the device: the next tick tries again.
    state.DeviceKind = DeviceDsd;
    // Forcing -1 on TouchReset is a library error, not an empty line.
    bus.force(sim::LibraryCall::TouchReset, -1);
    EXPECT_FALSE(reader.reset().ok);
    EXPECT_EQ(state.DeviceKind, DeviceDsd);

    // Bus port 1 backs PortIndex 0, so the session start fails as unavailable.
    bus.setPortAvailable(1, false);
    const LinkStep off = reader.startSession();
    EXPECT_EQ(off.text, portUnavailableText());
    EXPECT_EQ(state.DeviceKind, DeviceNone);
}

TEST_F(OnTheBus, WithoutALibraryEveryStepFailsVisiblyAndThereIsNoDevice) {
    reader.setLibrary(nullptr);
    state.DeviceKind = DeviceClock;
    EXPECT_EQ(reader.startSession().text, portUnavailableText());
    EXPECT_EQ(reader.setup().text, setupFailureText(3));
    EXPECT_EQ(reader.reset().text, resetFailureText(0));
    EXPECT_EQ(state.DeviceKind, DeviceNone);
    EXPECT_FALSE(reader.device());
    // With no library the call has nothing to end, so nothing reaches the recorder.
    reader.closeSession(); // nothing to end, nothing called
    EXPECT_TRUE(calls.records().empty());
}

TEST_F(OnTheBus, ErrorStepsAreRedTextsOfTheErrorFile) {
    const LinkStep e = reader.errorStep(NetworkErrors, -1);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.red);
    EXPECT_FALSE(e.dropDevice);
    EXPECT_EQ(e.text,
              errorStatusText(errorFilePath(state.ExeDir, state.ProgramDir), NetworkErrors, -1));
}

// Page 3 starts at address 0x60 (3 × 32). In the read frame, data begins at byte 12, after 0x55,
// the 8 ROM bytes and 3 command bytes, so frame[12] is the page's first byte.
TEST_F(OnTheBus, TheDeviceIsTheOneWhoseRomTheBufferHoldsOnTheOpenSession) {
    auto& a = line.emplace<sim::DS1996>(1);
    auto& b = line.emplace<sim::DS1996>(2);
    a.page(3)[0] = 0xA1;
    b.page(3)[0] = 0xB2;
    ASSERT_TRUE(reader.startSession().ok);
    std::array<uint8_t, 44> frame{};

    addressed(b);
    ASSERT_TRUE(devices::readPage(*reader.device(), 0x60, 0x00, frame));
    EXPECT_EQ(frame[12], 0xB2);
    const uint8_t data[2] = {1, 2};
    ASSERT_TRUE(devices::writePage(*reader.device(), 0x60, 0x00, data));
    EXPECT_EQ(b.page(3)[0], 1);
    EXPECT_EQ(a.page(3)[0], 0xA1);

    // The buffer changes under a device taken before: the device follows it.
    const devices::Device taken = *reader.device();
    addressed(a);
    ASSERT_TRUE(devices::readPage(taken, 0x60, 0x00, frame));
    EXPECT_EQ(frame[12], 0xA1);

    // The handle in state is what the device uses, so an unknown handle makes the read fail.
    state.SessionHandle += 1; // a session the adapter does not know
    EXPECT_FALSE(devices::readPage(*reader.device(), 0x60, 0x00, frame));
}

TEST_F(OnTheBus, ClosingEndsTheOpenSessionOnlyAndForgetsEverything) {
    ASSERT_TRUE(reader.startSession().ok);
    const int32_t handle = state.SessionHandle;
    state.SessionOpen = state.AdapterReady = state.DevicePresent = true;
    state.DeviceKind = DeviceMark;
    reader.closeSession();
    EXPECT_FALSE(bus.sessionOpen(handle));
    EXPECT_FALSE(state.SessionOpen || state.AdapterReady || state.DevicePresent);
    EXPECT_EQ(state.DeviceKind, DeviceNone);

    // The second close finds no open session, so no EndSession goes out.
    calls.clear();
    reader.closeSession();
    EXPECT_EQ(calls.count(sim::LibraryCall::EndSession), 0);
}

// Port 1 is unavailable and scores 0. Port 2 reaches a presence pulse from the DS1996 and scores
// 3. StartSession runs twice but EndSession only once, because the failed start opened nothing.
// After the rating no session is left open.
TEST_F(OnTheBus, RatingChoosesTheBestPortEndsItsSessionsAndKeepsWhatItShowed) {
    line.emplace<sim::DS1996>(1);
    state.PortManual = false;
    state.PortNames = {"COM1", "COM2"};
    bus.setPortAvailable(1, false);
    state.DeviceKind = DeviceDsd;
    LinkStatus shown;
    const PortRating r = reader.choosePort(shown);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.scores, (std::vector<int>{0, 3}));
    EXPECT_EQ(state.PortIndex, 1);
    EXPECT_EQ(calls.count(sim::LibraryCall::StartSession), 2);
    EXPECT_EQ(calls.count(sim::LibraryCall::EndSession), 1);
    EXPECT_FALSE(bus.sessionOpen(state.SessionHandle));
    // The first port's failure, as the status line showed it during the rating.
    EXPECT_EQ(shown.text, portUnavailableText());
    EXPECT_TRUE(shown.red.value_or(false));
    EXPECT_TRUE(shown.dropDevice);
    EXPECT_EQ(state.DeviceKind, DeviceNone);
}

} // namespace
} // namespace kordan::link
