/*
 * Checks the DS1994 model's clock registers, which sit at 0x200, straight after the last memory
 * byte at 0x1FF. The tests use Skip ROM commands on a VirtualLine timed by a ManualClock. readAt
 * issues Read Memory (0xF0) with a little-endian address. writeThroughScratchpad writes a register
 * range by the scratchpad path and echoes the three bytes it read back, so the copy is authorised.
 * The tests cover counting and freezing of the clock, the register image, the boundary between
 * memory and registers, alarm acknowledgement with Conditional Search, and write protection.
 */
#include "sim/DS1994.h"

#include "LineMaster.h"

#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

using test::bytes;
using test::LineMaster;

struct ClockMemory : ::testing::Test {
    ManualClock clock{5'000'000};
    VirtualLine line;
    DS1994& dev = line.emplace<DS1994>(0xFBC52B, clock);
    LineMaster m{line};

    std::vector<uint8_t> readAt(uint16_t address, int count) {
        m.reset();
        m.write({0xCC, 0xF0, uint8_t(address), uint8_t(address >> 8)});
        return m.read(count);
    }
    // Write scratchpad, read it back, copy with the E/S byte read.
    void writeThroughScratchpad(uint16_t address, const std::vector<uint8_t>& data) {
        m.reset();
        m.write({0xCC, 0x0F, uint8_t(address), uint8_t(address >> 8)});
        m.write(data);
        m.reset();
        m.write({0xCC, 0xAA});
        // These are TA1, TA2 and E/S as the device reports them; the copy below succeeds only when
        // all three are sent back unchanged.
        std::vector<uint8_t> head = m.read(3);
        m.reset();
        m.write({0xCC, 0x55, head[0], head[1], head[2]});
        m.reset();
    }
};

TEST_F(ClockMemory, RegisterImageOfASynchronisationSetsClockAndSharedBytes) {
    // Thirty bytes span 0x200 to 0x21D. Bytes 3-6 hold the seconds 0x12345678, least significant
    // first, and byte 2 holds the fraction of a second.
    std::vector<uint8_t> image(30, 0);
    image[0x00] = 0x38;
    image[0x01] = 0xD0; // oscillator on, interval timer stopped
    image[0x03] = 0x78;
    image[0x04] = 0x56;
    image[0x05] = 0x34;
    image[0x06] = 0x12;
    image[0x12] = 0x05;
    image[0x16] = 0xAA;
    image[0x17] = 0x02;
    writeThroughScratchpad(0x200, image);
    EXPECT_TRUE(dev.oscillatorRunning());
    EXPECT_EQ(readAt(0x200, 30), image);

    // 2.5 s adds two whole seconds to 0x78, giving 0x7A, and 0.5 × 256 = 128 = 0x80 in the
    // fraction byte.
    clock.advanceSeconds(2.5);
    std::vector<uint8_t> later = readAt(0x200, 30);
    EXPECT_EQ(later[0x02], 0x80); // half a second in 1/256 s
    EXPECT_EQ(later[0x03], 0x7A);
    EXPECT_EQ(std::vector<uint8_t>(later.begin() + 7, later.end()),
              std::vector<uint8_t>(image.begin() + 7, image.end())); // timer stopped
}

TEST_F(ClockMemory, ClockStandsWhileTheOscillatorIsOff) {
    dev.setClock(1000, false);
    clock.advanceSeconds(10);
    // 1000 is 0x03E8; with the oscillator off, ten seconds leave it there.
    EXPECT_EQ(readAt(0x203, 4), bytes({0xE8, 0x03, 0, 0}));
    // Setting the oscillator bit 0x10 in the control register starts the count, so ten more
    // seconds give 1010 = 0x03F2.
    writeThroughScratchpad(0x201, {0x10});
    clock.advanceSeconds(10);
    EXPECT_EQ(readAt(0x203, 4), bytes({0xF2, 0x03, 0, 0}));
}

TEST_F(ClockMemory, ARunningReadSeesTheClockFrozenAtItsStart) {
    dev.setClock(0x000000FF);
    // 996,000 × 256 / 1,000,000 is 254.98, so the fraction byte reads 0xFE. The extra second later
    // in the read would otherwise carry the seconds from 0xFF to 0x100.
    clock.advance(996'000); // 255/256 s into the second
    m.reset();
    // The read starts at 0x202, the fraction byte, so the next four bytes are the seconds.
    m.write({0xCC, 0xF0, 0x02, 0x02});
    std::vector<uint8_t> first = m.read(1);
    clock.advanceSeconds(1);
    std::vector<uint8_t> rest = m.read(4);
    EXPECT_EQ(first, bytes({0xFE}));
    EXPECT_EQ(rest, bytes({0xFF, 0, 0, 0}));
}

TEST_F(ClockMemory, MemoryRunsIntoTheRegistersAndEndsAfterThem) {
    // The last memory byte and register 0 at 0x200 come out in one continuous read.
    dev.memory()[0x1FF] = 0x99;
    std::array<uint8_t, 30> regs{};
    regs[0x1D] = 0x44;
    dev.setRegisters(regs);
    EXPECT_EQ(readAt(0x1FF, 2), bytes({0x99, 0x00}));
    // 0x21D is the last register; the two bytes after it read as 0xFF.
    EXPECT_EQ(readAt(0x21D, 3), bytes({0x44, 0xFF, 0xFF}));
}

TEST_F(ClockMemory, ReadingTheStatusAcknowledgesAnEnabledAlarm) {
    std::array<uint8_t, 30> regs{};
    regs[0] = 0x31; // real-time clock alarm flag; its interrupt enabled (bit 3 low)
    dev.setRegisters(regs);
    // An alarm flag whose interrupt is enabled turns the reset answer into an alarm presence.
    EXPECT_EQ(m.reset(), ResetResponse::AlarmPresence);

    // The conditional search meets only a device with a pending alarm: no discrepancy.
    auto& other = line.emplace<DS1996>(9);
    m.reset();
    m.write({0xEC});
    RomBytes found{};
    // Each of the 64 bits is a triplet: read the bit, read its complement, then write the chosen
    // direction. With one participating device the two reads always differ, and the bits build the
    // ROM least significant first.
    for (int n = 0; n < 64; ++n) {
        bool bit = line.touchBit(true);
        bool complement = line.touchBit(true);
        ASSERT_NE(bit, complement) << "bit " << n;
        line.touchBit(bit);
        found[size_t(n / 8)] |= uint8_t(bit ? 1u << (n % 8) : 0u);
    }
    EXPECT_EQ(found, dev.rom());
    // Removing the second device leaves the DS1994 alone on the line for the status reads.
    line.take(other);

    EXPECT_EQ(readAt(0x200, 1), bytes({0x31}));
    // The first read returned 0x31 and cleared the alarm flag in bit 0, so the second read shows
    // 0x30 and the next reset is a plain presence.
    EXPECT_EQ(readAt(0x200, 1), bytes({0x30}));
    EXPECT_EQ(m.reset(), ResetResponse::Presence);
}

TEST_F(ClockMemory, WriteProtectedClockKeepsItsValue) {
    dev.setClock(500);
    writeThroughScratchpad(0x201, {0x11}); // WPR with the oscillator on
    // With write protect set, this copy leaves the seconds at 500.
    writeThroughScratchpad(0x203, {0, 0, 0, 0});
    EXPECT_EQ(dev.clockSeconds(), 500u);
    writeThroughScratchpad(0x201, {0x00}); // neither WPR nor OSC can be cleared now
    EXPECT_EQ(readAt(0x201, 1), bytes({0x11}));
    writeThroughScratchpad(0x212, {0x34, 0x12}); // the clock alarm is protected too
    EXPECT_EQ(readAt(0x212, 2), bytes({0, 0}));
    writeThroughScratchpad(0x216, {0xAA}); // the interval alarm is not
    EXPECT_EQ(readAt(0x216, 1), bytes({0xAA}));
}

} // namespace
} // namespace kordan::sim
