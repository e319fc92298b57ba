/*
 * Checks the DS1996 memory model through write scratchpad (0x0F), read scratchpad (0xAA), copy
 * (0x55) and read memory (0xF0), each sent after Skip ROM. The scratchpad holds at most one
 * 32-byte page. Its first three bytes read back are the target address, low byte then high byte,
 * and E/S, whose low bits give the last offset written. A copy into memory needs those three bytes
 * echoed exactly. The tests also cover page overflow, a byte cut short by a reset, reads past the
 * end, and blank pages set on the line.
 */
#include "sim/MemoryDevice.h"

#include "LineMaster.h"

#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

using test::bytes;
using test::LineMaster;

struct Dsd : ::testing::Test {
    VirtualLine line;
    DS1996& dsd = line.emplace<DS1996>(0x1A2B3C);
    LineMaster m{line};

    std::vector<uint8_t> readScratchpad(int count) {
        m.reset();
        m.write({0xCC, 0xAA});
        return m.read(count);
    }
};

// The datasheet's own example: two bytes written at 0x0026.
TEST_F(Dsd, WritesTwoBytesThroughTheScratchpad) {
    m.reset();
    m.write({0xCC, 0x0F, 0x26, 0x00, 0xD0, 0xD1});
    // 0x26 sits at offset 6 of its 32-byte page; two bytes end at offset 7, which E/S reports as
    // 0x07.
    EXPECT_EQ(readScratchpad(5), bytes({0x26, 0x00, 0x07, 0xD0, 0xD1}));
    m.reset();
    m.write({0xCC, 0x55, 0x26, 0x00, 0x07});
    EXPECT_EQ(m.read(2), bytes({0x00, 0x00})); // the device holds the line low after a copy
    m.reset();
    m.write({0xCC, 0xF0, 0x25, 0x00});
    // Reading from 0x25 shows the untouched neighbours on both sides of the two copied bytes.
    EXPECT_EQ(m.read(4), bytes({0x00, 0xD0, 0xD1, 0x00}));
    EXPECT_EQ(dsd.endingAndStatus(), 0x87); // AA set by the copy
}

TEST_F(Dsd, ScratchpadStopsAtThePageEnd) {
    m.reset();
    // 0x13C AND 0x1F is 0x1C, so only four of the eight bytes fit. E/S reads 0x5F, with 0x1F in
    // its ending-offset bits, and reads beyond the last scratchpad byte give 0xFF.
    m.write({0xCC, 0x0F, 0x3C, 0x01, 1, 2, 3, 4, 5, 6, 7, 8});
    // Four bytes fit (offsets 0x1C-0x1F); the rest overflow.
    EXPECT_EQ(readScratchpad(9), bytes({0x3C, 0x01, 0x5F, 1, 2, 3, 4, 0xFF, 0xFF}));
    m.reset();
    m.write({0xCC, 0x55, 0x3C, 0x01, 0x5F});
    m.reset();
    // Only 0x13C-0x13F receive data; the bytes on either side stay zero.
    EXPECT_EQ(std::vector<uint8_t>(dsd.memory().begin() + 0x13B, dsd.memory().begin() + 0x141),
              bytes({0, 1, 2, 3, 4, 0}));
}

TEST_F(Dsd, CopyNeedsTheExactAuthorisation) {
    m.reset();
    m.write({0xCC, 0x0F, 0x00, 0x00, 0xAB});
    struct Case {
        const char* name;
        std::vector<uint8_t> pattern;
    };
    // Each wrong pattern differs from the right one, 00 00 00, in exactly one byte.
    const Case wrong[] = {
        {"TA1", {0x01, 0x00, 0x00}},
        {"TA2", {0x00, 0x01, 0x00}},
        {"E/S", {0x00, 0x00, 0x01}},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.name);
        m.reset();
        m.write({0xCC, 0x55});
        m.write(c.pattern);
        EXPECT_EQ(m.read(1), bytes({0xFF})); // refused: the line stays high
        EXPECT_EQ(dsd.memory()[0], 0);
        EXPECT_EQ(dsd.endingAndStatus() & MemoryDevice::FlagAA, 0);
    }
    m.reset();
    // The scratchpad survives the refused attempts, so the exact pattern still copies 0xAB.
    m.write({0xCC, 0x55, 0x00, 0x00, 0x00});
    EXPECT_EQ(dsd.memory()[0], 0xAB);
    EXPECT_EQ(dsd.endingAndStatus(), MemoryDevice::FlagAA);
    m.reset();
    m.write({0xCC, 0x0F, 0x00, 0x00, 0xCD}); // a new write clears AA
    EXPECT_EQ(dsd.endingAndStatus(), 0x00);
}

TEST_F(Dsd, ByteCutShortByAResetRaisesThePartialFlag) {
    m.reset();
    m.write({0xCC, 0x0F, 0x10, 0x00, 0x11});
    for (int i = 0; i < 4; ++i) // four bits of 0xFA: 0, 1, 0, 1
        line.touchBit(((0xFA >> i) & 1) != 0);
    // readScratchpad starts with a reset, which cuts off the half-sent byte at offset 0x11.
    std::vector<uint8_t> sp = readScratchpad(5);
    EXPECT_EQ(sp[2], MemoryDevice::FlagPF | 0x11); // ending offset: the cut byte
    EXPECT_EQ(sp[3], 0x11);
    // Only the low four bits are set by the bits that arrived: 0, 1, 0, 1 from the lowest bit up
    // give 0x0A.
    EXPECT_EQ(sp[4] & 0x0F, 0x0A);
}

TEST_F(Dsd, ReadMemoryRunsAcrossPagesToTheEndThenReadsOnes) {
    for (int i = 0; i < 8192; ++i)
        dsd.memory()[size_t(i)] = uint8_t(i);
    m.reset();
    m.write({0xCC, 0xF0, 0x1E, 0x00});
    // The read crosses the page boundary between 0x1F and 0x20 without stopping.
    EXPECT_EQ(m.read(4), bytes({0x1E, 0x1F, 0x20, 0x21}));
    m.reset();
    m.write({0xCC, 0xF0, 0xFE, 0x1F});
    EXPECT_EQ(m.read(4), bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    // 0x1FFF holds 0xFF, which looks the same as the padding, so zeroing it shows where memory
    // ends.
    dsd.memory()[0x1FFF] = 0x00;
    m.reset();
    m.write({0xCC, 0xF0, 0xFF, 0x1F});
    EXPECT_EQ(m.read(3), bytes({0x00, 0xFF, 0xFF}));
}

TEST_F(Dsd, ReadMemoryLoadsTheTargetAddressAndKeepsEndingAndStatus) {
    m.reset();
    m.write({0xCC, 0x0F, 0x05, 0x00, 0x77});
    m.reset();
    m.write({0xCC, 0xF0, 0x40, 0x01});
    // TA now shows 0x0140 from the read, while E/S still holds the 0x05 left by the earlier write.
    EXPECT_EQ(readScratchpad(3), bytes({0x40, 0x01, 0x05}));
}

TEST_F(Dsd, BlankPageReadsAsOnes) {
    for (int i = 0; i < 8192; ++i)
        dsd.memory()[size_t(i)] = 0x5A;
    // Page 3 covers 0x60-0x7F. Marking it blank changes what is read but not what is stored, as
    // clearing the mark shows.
    line.setBlankPage(3);
    m.reset();
    m.write({0xCC, 0xF0, 0x5F, 0x00}); // the last byte of page 2, then page 3
    std::vector<uint8_t> got = m.read(34);
    EXPECT_EQ(got.front(), 0x5A);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 1, got.begin() + 33),
              std::vector<uint8_t>(32, 0xFF));
    // The 34th byte, at 0x80, is on page 4 and reads normally.
    EXPECT_EQ(got.back(), 0x5A);

    line.setBlankPage(3, false);
    m.reset();
    m.write({0xCC, 0xF0, 0x60, 0x00});
    EXPECT_EQ(m.read(1), bytes({0x5A}));
}

} // namespace
} // namespace kordan::sim
