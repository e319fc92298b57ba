/*
 * Checks the result codes VirtualBus returns for each adapter call, in working and failing
 * situations. runCases gives every Case its own VirtualLine and VirtualBus with a session on port
 * 3. arrange then shapes the line or the bus, and what call returns is compared with the expected
 * code. force makes a later call of one kind return a chosen value, and calls counts how many
 * calls of a kind were made.
 */
#include "sim/VirtualBus.h"

#include "link/ErrorCodes.h"
#include "sim/MemoryDevice.h"

#include <functional>
#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

namespace errc = link::errc;
using Call = VirtualBus::Call;

// One situation of the reader and the adapter, and the result a call gives in it.
struct Case {
    const char* name;
    // arrange runs after the session opens, so it can change the adapter, the supported calls or
    // the devices before the call.
    std::function<void(VirtualLine&, VirtualBus&)> arrange;
    std::function<int(VirtualBus&, int32_t handle)> call;
    int expected;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualLine line;
        VirtualBus bus(line);
        // The handle is asserted positive so a failed session start stops the case before arrange
        // runs.
        int32_t handle = bus.startSession(3);
        ASSERT_GT(handle, 0);
        c.arrange(line, bus);
        EXPECT_EQ(c.call(bus, handle), c.expected);
    }
}

// Leaves the line empty and the bus in its default state, in which setup reports ready.
auto nothing = [](VirtualLine&, VirtualBus&) {
};
// Puts one DS1996 on the line for cases that need a device present.
auto withDevice = [](VirtualLine& line, VirtualBus&) {
    line.emplace<DS1996>(0x1A2B3C);
};

TEST(VirtualBus, SessionStartResults) {
    VirtualLine line;
    VirtualBus bus(line);
    int32_t a = bus.startSession(1);
    int32_t b = bus.startSession(16);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    // Ports 0 and 17 are refused, while 1 and 16 are accepted.
    EXPECT_EQ(bus.startSession(0), 0);
    EXPECT_EQ(bus.startSession(17), 0);
    bus.setPortAvailable(5, false);
    EXPECT_EQ(bus.startSession(5), 0);
    // The forced code is returned by the next StartSession call only.
    bus.force(Call::StartSession, errc::PortAccessDenied);
    EXPECT_EQ(bus.startSession(1), errc::PortAccessDenied);
    EXPECT_GT(bus.startSession(1), 0); // forced once only

    bus.endSession(a);
    // After endSession, later calls refuse the handle.
    EXPECT_FALSE(bus.sessionOpen(a));
    EXPECT_EQ(bus.setup(a), errc::BadHandle);
    // Only one EndSession call was made, so the count is 1.
    EXPECT_EQ(bus.calls(Call::EndSession), 1);
}

TEST(VirtualBus, SetupResults) {
    auto setup = [](VirtualBus& bus, int32_t h) {
        return bus.setup(h);
    };
    // Setup returns 1 when ready and 0, 2, 3 or 4 for its other states; a bad handle and forced
    // codes come back as errc values.
    runCases({
        {"ready", nothing, setup, 1},
        {"failed", [](VirtualLine&, VirtualBus& b) { b.setSetupFails(true); }, setup, 0},
        {"shorted line", [](VirtualLine& l, VirtualBus&) { l.setShorted(true); }, setup, 2},
        {"no adapter", [](VirtualLine&, VirtualBus& b) { b.setAdapterConnected(false); }, setup, 3},
        {"not supported", [](VirtualLine&, VirtualBus& b) { b.setSupported(Call::Setup, false); },
         setup, 4},
        {"bad handle", nothing, [](VirtualBus& b, int32_t h) { return b.setup(h + 100); },
         errc::BadHandle},
        {"forced error", [](VirtualLine&, VirtualBus& b) { b.force(Call::Setup, errc::NoAnswer); },
         setup, errc::NoAnswer},
    });
}

TEST(VirtualBus, TouchResetResults) {
    auto reset = [](VirtualBus& bus, int32_t h) {
        return bus.touchReset(h);
    };
    // touchReset answers 1 for a presence, 0 for none, 2 when a device flags an alarm, 3 for a
    // short and 5 when unsupported. A forced 4 shows that force can return a value none of the
    // arranged states produce.
    runCases({
        {"presence", withDevice, reset, 1},
        {"no device", nothing, reset, 0},
        {"alarm presence",
         [](VirtualLine& l, VirtualBus& b) {
             withDevice(l, b);
             l.setAlarm(true);
         },
         reset, 2},
        {"short", [](VirtualLine& l, VirtualBus&) { l.setShorted(true); }, reset, 3},
        {"not supported",
         [](VirtualLine&, VirtualBus& b) { b.setSupported(Call::TouchReset, false); }, reset, 5},
        {"adapter gone", [](VirtualLine&, VirtualBus& b) { b.setAdapterConnected(false); }, reset,
         errc::NoAnswer},
        {"bad handle", nothing, [](VirtualBus& b, int32_t h) { return b.touchReset(h + 1); },
         errc::BadHandle},
        {"forced 4", [](VirtualLine&, VirtualBus& b) { b.force(Call::TouchReset, 4); }, reset, 4},
    });
}

TEST(VirtualBus, FirstSearchResults) {
    auto first = [](VirtualBus& bus, int32_t h) {
        link::SearchState state;
        return bus.first(h, state);
    };
    runCases({
        {"found", withDevice, first, 1},
        {"empty reader", nothing, first, 0},
        {"shorted line", [](VirtualLine& l, VirtualBus&) { l.setShorted(true); }, first,
         errc::LineShorted},
        {"lifted mid-search",
         [](VirtualLine& l, VirtualBus& b) {
             // Each of the 64 ROM bits takes three slots: bit, complement and chosen direction,
             // giving 192. Lifting after the second byte ends the search partway.
             withDevice(l, b);
             l.liftAfterBytes(2); // Search ROM byte, then 8 of the 192 search slots
         },
         first, errc::SearchFailed},
        {"bad ROM CRC: handed over for the caller to check",
         [](VirtualLine& l, VirtualBus&) {
             // first still reports a device although this ROM's CRC byte is wrong.
             l.emplace<DS1990A>(RomBytes{0x01, 1, 2, 3, 4, 5, 6, 0x00});
         },
         first, 1},
        {"adapter gone", [](VirtualLine&, VirtualBus& b) { b.setAdapterConnected(false); }, first,
         errc::NoAnswer},
        {"bad handle", withDevice,
         [](VirtualBus& b, int32_t h) {
             link::SearchState state;
             return b.first(h + 1, state);
         },
         errc::BadHandle},
    });
}

TEST(VirtualBus, RomReadResults) {
    VirtualLine line;
    auto& dsd = line.emplace<DS1996>(0x1A2B3C);
    VirtualBus bus(line);
    int32_t h = bus.startSession(1);
    link::SearchState state;
    std::array<int16_t, 8> rom{};

    // Before any search, state holds no ROM to return.
    EXPECT_EQ(bus.readRom(h, state, rom), errc::NoDeviceFound);
    ASSERT_EQ(bus.first(h, state), 1);
    // The ROM bytes come back widened to int16_t, one per element.
    EXPECT_EQ(bus.readRom(h, state, rom), 1);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(rom[i], dsd.rom()[i]);
    EXPECT_EQ(bus.readRom(h + 1, state, rom), errc::BadHandle);
    // A forced 0 replaces the result of a call that would succeed.
    bus.force(Call::ReadRom, 0);
    EXPECT_EQ(bus.readRom(h, state, rom), 0);

    // With the line emptied, the search finds nothing.
    line.takeAll();
    EXPECT_EQ(bus.first(h, state), 0);
    EXPECT_EQ(bus.readRom(h, state, rom), errc::NoDeviceFound); // the old ROM is gone
}

TEST(VirtualBus, BlockExchangesInPlaceAndReturnsTheCount) {
    VirtualLine line;
    auto& dsd = line.emplace<DS1996>(0x1A2B3C);
    dsd.memory()[0x40] = 0x5A;
    VirtualBus bus(line);
    int32_t h = bus.startSession(1);

    ASSERT_EQ(bus.touchReset(h), 1);
    uint8_t frame[5] = {0xCC, 0xF0, 0x40, 0x00, 0xFF};
    // block sends the frame, overwrites it in place with what came back and returns the count. The
    // trailing 0xFF slot receives the memory byte at 0x40.
    EXPECT_EQ(bus.block(h, frame, 5), 5);
    EXPECT_EQ(frame[0], 0xCC); // what was sent comes back as sent
    EXPECT_EQ(frame[4], 0x5A);

    EXPECT_EQ(bus.block(h + 1, frame, 5), errc::BadHandle);
    // The forced 3 is returned in place of the real count of 5.
    bus.force(Call::Block, 3);
    EXPECT_EQ(bus.block(h, frame, 5), 3);
    bus.setAdapterConnected(false);
    EXPECT_EQ(bus.block(h, frame, 5), errc::NoAnswer);
    // All four block calls are counted, including the refused and forced ones.
    EXPECT_EQ(bus.calls(Call::Block), 4);
}

} // namespace
} // namespace kordan::sim
