/*
 * Exercises the simulated reader line directly and through LineMaster: an empty line, seeded bit
 * errors, a device lifted after a byte count and put back, short and alarm states in the reset,
 * and a device moved between lines while its line's blank page stays behind.
 */
#include "LineMaster.h"
#include "sim/MemoryDevice.h"

#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

using test::bytes;
using test::LineMaster;

TEST(VirtualLine, EmptyReaderGivesNoPresenceAndOnes) {
    VirtualLine line;
    LineMaster m{line};
    EXPECT_EQ(m.reset(), ResetResponse::NoPresence);
    m.write({0x33});
    // With no device every read slot comes back high, so each byte read is 0xFF.
    EXPECT_EQ(m.read(2), bytes({0xFF, 0xFF}));
}

TEST(VirtualLine, BitErrorsComeAtTheirRateAndRepeatWithTheSeed) {
    auto run = [](uint64_t seed) {
        VirtualLine line;
        line.setBitErrorRate(0.1, seed);
        std::vector<uint8_t> out;
        for (int i = 0; i < 2000; ++i)
            out.push_back(line.touchByte(0xFF));
        return std::make_pair(out, line.bitErrorCount());
    };
    auto [a, errorsA] = run(7);
    auto [b, errorsB] = run(7);
    auto [c, errorsC] = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GT(errorsA, 1400); // 16 000 slots at 10 %
    // The expected count is 1600, and the bounds allow 200 either way.
    EXPECT_LT(errorsA, 1800);
    EXPECT_EQ(errorsA, errorsB);
}

TEST(VirtualLine, LiftedDeviceStopsAnsweringAfterTheGivenBytes) {
    VirtualLine line;
    auto& dsd = line.emplace<DS1996>(3);
    for (int i = 0; i < 32; ++i)
        dsd.memory()[size_t(i)] = uint8_t(0x10 + i);
    LineMaster m{line};
    m.reset();
    // Four bytes written and two read make six, so the device answers two data bytes and lifts
    // before the third.
    line.liftAfterBytes(6);
    m.write({0xCC, 0xF0, 0x00, 0x00});
    EXPECT_EQ(m.read(4), bytes({0x10, 0x11, 0xFF, 0xFF}));
    EXPECT_EQ(m.reset(), ResetResponse::NoPresence);
    // The lifted device moves out of devices() into lifted(), and putBack returns it to the line.
    EXPECT_TRUE(line.devices().empty());
    ASSERT_EQ(line.lifted().size(), 1u);

    line.putBack();
    EXPECT_EQ(m.reset(), ResetResponse::Presence);
    // The header offset 02 00 starts the read at memory[2], which holds 0x12.
    m.write({0xCC, 0xF0, 0x02, 0x00});
    EXPECT_EQ(m.read(2), bytes({0x12, 0x13})); // the lift was used up
}

TEST(VirtualLine, ShortAndAlarmShowInTheReset) {
    VirtualLine line;
    line.setAlarm(true);
    EXPECT_EQ(line.reset(), ResetResponse::NoPresence); // no device, no pulse at all
    line.emplace<DS1996>(1);
    EXPECT_EQ(line.reset(), ResetResponse::AlarmPresence);
    line.setShorted(true);
    EXPECT_EQ(line.reset(), ResetResponse::Short);
    EXPECT_FALSE(line.touchBit(true));
    line.setShorted(false);
    line.setAlarm(false);
    EXPECT_EQ(line.reset(), ResetResponse::Presence);
}

TEST(VirtualLine, TakenDeviceLeavesTheReaderAndItsBlankPages) {
    VirtualLine line;
    line.setBlankPage(0);
    auto& dsd = line.emplace<DS1996>(1);
    dsd.memory()[0] = 0x42;
    LineMaster m{line};
    m.reset();
    m.write({0xCC, 0xF0, 0x00, 0x00});
    // Page 0 is set blank on the line, so the read shows 0xFF over the stored 0x42.
    EXPECT_EQ(m.read(1), bytes({0xFF}));

    std::unique_ptr<VirtualDevice> taken = line.take(dsd);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(m.reset(), ResetResponse::NoPresence);
    VirtualLine other;
    other.put(std::move(taken));
    LineMaster o{other};
    o.reset();
    o.write({0xCC, 0xF0, 0x00, 0x00});
    // On another line without that blank page, the stored byte shows through.
    EXPECT_EQ(o.read(1), bytes({0x42}));
}

} // namespace
} // namespace kordan::sim
