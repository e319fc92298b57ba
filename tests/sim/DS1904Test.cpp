/*
 * Checks the DS1904 model as a master sees it, through a LineMaster on a VirtualLine whose time
 * comes from a ManualClock that the tests advance by hand. Each test sends Skip ROM (0xCC) and a
 * clock command, then compares the bytes read: the control byte, then the four counter bytes,
 * least significant first. For example, 0x01020304 reads back as 04 03 02 01.
 */
#include "sim/DS1904.h"

#include "LineMaster.h"

#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

using test::bytes;
using test::LineMaster;

struct Clock : ::testing::Test {
    ManualClock clock{1'000'000};
    VirtualLine line;
    DS1904& dev = line.emplace<DS1904>(0xFBC52B, clock);
    LineMaster m{line};

    // Each call opens a fresh 0x66 command, so each call gets a new snapshot of the counter.
    std::vector<uint8_t> readClock(int count) {
        m.reset();
        m.write({0xCC, 0x66});
        return m.read(count);
    }
};

TEST_F(Clock, ReadClockRepeatsOneSnapshot) {
    dev.setControl(0x0C);
    dev.setSeconds(0x01020304);
    m.reset();
    m.write({0xCC, 0x66});
    std::vector<uint8_t> first = m.read(3);
    clock.advanceSeconds(5);
    // Five seconds pass mid-command, yet the 15 bytes are three copies of one five-byte snapshot.
    // Only the following readClock sees 0x04 + 5 = 0x09.
    std::vector<uint8_t> rest = m.read(12);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, bytes({0x0C, 0x04, 0x03, 0x02, 0x01, 0x0C, 0x04, 0x03, 0x02, 0x01, 0x0C, 0x04,
                            0x03, 0x02, 0x01}));
    EXPECT_EQ(readClock(5), bytes({0x0C, 0x09, 0x03, 0x02, 0x01}));
}

TEST_F(Clock, ControlByteKeepsUserFlagsAndBothOscillatorBits) {
    struct Case {
        uint8_t written, read;
        bool running;
    };
    // Bits 0-1 read back as zero, bits 2 and 3 both take the value of bit 3, and the upper four
    // bits stay as written. For example, 0xF3 has bit 3 clear, so it reads 0xF0 and the counter
    // stops.
    const Case cases[] = {
        {0x0C, 0x0C, true},  {0x1C, 0x1C, true},  {0x08, 0x0C, true}, // bit 3 decides
        {0x04, 0x00, false}, {0xF3, 0xF0, false}, {0x2F, 0x2C, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.written));
        dev.setSeconds(100);
        m.reset();
        // Writing only the control byte and then resetting leaves the counter at 100. The read
        // then shows 103 or 100, depending on whether the counter ran for the three seconds.
        m.write({0xCC, 0x99, c.written});
        m.reset();
        clock.advanceSeconds(3);
        EXPECT_EQ(readClock(2), bytes({c.read, uint8_t(c.running ? 103 : 100)}));
    }
}

TEST_F(Clock, CounterTakesTheWrittenTimeAtTheReset) {
    dev.setControl(0x0C);
    dev.setSeconds(7);
    m.reset();
    m.write({0xCC, 0x99, 0x1C, 0x10, 0x20, 0x30, 0x40});
    EXPECT_EQ(dev.control(), 0x1C); // at once
    EXPECT_EQ(dev.seconds(), 7u);   // not before the reset
    // The reset is what loads the four written counter bytes, 0x40302010.
    m.reset();
    EXPECT_EQ(dev.seconds(), 0x40302010u);
    clock.advanceSeconds(2);
    EXPECT_EQ(readClock(5), bytes({0x1C, 0x12, 0x20, 0x30, 0x40}));
}

TEST_F(Clock, StoppedCounterHoldsItsValue) {
    dev.setSeconds(50);
    // The fixture's control byte reads 0x00, so the counter does not run and a hundred seconds
    // change nothing.
    clock.advanceSeconds(100);
    EXPECT_EQ(readClock(2), bytes({0x00, 50}));
}

} // namespace
} // namespace kordan::sim
