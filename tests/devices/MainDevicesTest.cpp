/*
 * Checks that the main window's page and clock operations reach only the device whose ROM sits in
 * the program state's DeviceBuffer. They go over the session held in SessionHandle and fail once
 * that session or FMain->Lib no longer matches.
 */
#include "sim/DS1904.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <gtest/gtest.h>

namespace kordan {
namespace {

// The window's device operations address the device of DeviceBuffer on SessionHandle.
struct Window : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    // Declared after state and prompt because members are built in declaration order, and
    // WindowSet is given both.
    WindowSet windows{state, prompt, dir.path()};
    sim::ManualClock clock{1'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};

    void SetUp() override {
        // FMain is shared by all tests, so each SetUp points its Lib at this fixture's bus before
        // any operation runs.
        FMain->Lib = &bus;
        state.SessionHandle = bus.startSession(1);
    }
    void addressed(const sim::VirtualDevice& d) {
        // Copying a device's ROM into DeviceBuffer is what selects it; the other device on the
        // line must stay untouched.
        std::copy(d.rom().begin(), d.rom().end(), state.DeviceBuffer.begin());
    }
};

TEST_F(Window, PagesOfTheDeviceInTheBuffer) {
    auto& a = line.emplace<sim::DS1996>(1);
    auto& b = line.emplace<sim::DS1996>(2);
    a.page(3)[0] = 0xA1;
    b.page(3)[0] = 0xB2;
    addressed(b);
    std::array<uint8_t, 44> frame{};
    ASSERT_TRUE(FMain->ReadPage(0x60, 0x00, frame));
    EXPECT_EQ(frame[12], 0xB2);

    const uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_TRUE(FMain->WritePage(0x60, 0x00, data, 2)); // Count bytes of Data
    EXPECT_EQ(b.page(3)[0], 1);
    EXPECT_EQ(b.page(3)[1], 2);
    EXPECT_EQ(b.page(3)[2], 0);
    // Device a shares the line but is not addressed, so its page keeps 0xA1.
    EXPECT_EQ(a.page(3)[0], 0xA1);
    EXPECT_FALSE(FMain->WritePage(0x60, 0x00, data, 5)); // more than Data holds

    state.SessionHandle += 1; // the operations use the session of the program state
    EXPECT_FALSE(FMain->ReadPage(0x60, 0x00, frame));
}

TEST_F(Window, ClockOfTheDeviceInTheBuffer) {
    auto& c = line.emplace<sim::DS1904>(1, clock);
    addressed(c);
    const uint8_t image[5] = {0x0C, 0x10, 0x00, 0x00, 0x00};
    ASSERT_TRUE(FMain->WriteDS1904Clock(5, image));
    std::array<uint8_t, 20> frame{};
    ASSERT_TRUE(FMain->ReadDS1904Clock(frame));
    EXPECT_EQ(frame[10], 0x0C);
    EXPECT_EQ(frame[11], 0x10);
    std::array<uint8_t, 42> regs{};
    EXPECT_FALSE(FMain->ReadTimeKeepingReg(regs)); // a DS1904 has no register page

    FMain->Lib = nullptr;
    EXPECT_FALSE(FMain->ReadDS1904Clock(frame));
    EXPECT_FALSE(FMain->WriteDS1904Clock(5, image));
}

} // namespace
} // namespace kordan
