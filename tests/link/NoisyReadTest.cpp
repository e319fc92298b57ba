// The page read on a line that flips bits: the flips are put exactly where a wrong page could
// get through, by a library that corrupts chosen exchanges of the virtual bus.
#include "dsd/DsdMemory.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"

#include <gtest/gtest.h>
#include <map>

namespace kordan::dsd {
namespace {

// The virtual bus with bit flips on chosen block exchanges (counted from 0): on the way out
// (the device and the master both see the flipped bit, as with a flip on the line) or on the
// way back (only the master sees it).
class FlippingBus : public sim::VirtualBus {
public:
    using VirtualBus::VirtualBus;
    struct Flip {
        int byte;
        uint8_t mask;
        bool outgoing;
    };
    std::multimap<int, Flip> flips;

    int16_t block(int32_t h, uint8_t* buffer, int16_t length) override {
        const int call = calls_++;
        auto [from, to] = flips.equal_range(call);
        for (auto it = from; it != to; ++it)
            if (it->second.outgoing)
                buffer[it->second.byte] ^= it->second.mask;
        const int16_t n = VirtualBus::block(h, buffer, length);
        for (auto it = from; it != to; ++it)
            if (!it->second.outgoing)
                buffer[it->second.byte] ^= it->second.mask;
        return n;
    }

private:
    int calls_ = 0;
};

constexpr int Ta1 = 10;       // the address byte in a read-memory frame
constexpr int DataByte = 20;  // a data byte
constexpr uint8_t Bit = 0x04; // the bit that flips

struct NoisyRead : ::testing::Test {
    sim::VirtualLine line;
    FlippingBus bus{line};
    sim::DS1996& dsd = line.emplace<sim::DS1996>(0x3C4D5EULL);
    int32_t h = bus.startSession(1);
    DeviceDsdMemory memory{{bus, h, dsd.rom(), false}};

    NoisyRead() {
        for (int i = 0; i < dsd.memorySize(); ++i)
            dsd.memory()[size_t(i)] = uint8_t(i * 7 + i / 256);
    }
    bool truePage(int page, const Page& got) {
        return std::equal(got.begin(), got.end(), dsd.page(page).begin());
    }
    void flip(std::initializer_list<int> calls, int byte, bool outgoing) {
        for (int c : calls)
            flips(c, byte, outgoing);
    }
    void flips(int call, int byte, bool outgoing) {
        bus.flips.insert({call, {byte, Bit, outgoing}});
    }
};

// The address flips on the way out in both reads: the device reads the same other page twice.
// Only the echo of the written address shows it.
TEST_F(NoisyRead, AnAddressFlippedInBothReadsIsCaughtByItsEcho) {
    flip({0, 1}, Ta1, true);
    Page page{};
    ASSERT_TRUE(memory.readPage(5, page));
    EXPECT_TRUE(truePage(5, page));
    EXPECT_TRUE(memory.check().noiseSeen);
}

// Once a read disagreed, two reads with the same flipped bit are not enough.
TEST_F(NoisyRead, AfterNoiseTwoReadsWithTheSameFlipDoNotMakeAPage) {
    flip({0}, DataByte, false);    // page 5: the reads disagree
    flip({2, 3}, DataByte, false); // the next attempt: the first two reads carry the same flip
    Page page{};
    ASSERT_TRUE(memory.readPage(5, page));
    EXPECT_TRUE(truePage(5, page));
    ASSERT_TRUE(memory.readPage(6, page));
    EXPECT_TRUE(truePage(6, page));
}

// A page taken on two reads with the same flip before any noise showed: when the noise shows,
// the page is read again, and a page handed out wrong stops the operation.
TEST_F(NoisyRead, APageHandedOutWrongBeforeTheNoiseShowedStopsTheOperation) {
    flip({0, 1}, DataByte, false); // page 5 taken wrong: nothing could tell yet
    flip({2}, DataByte, false);    // page 6: the reads disagree
    Page page{};
    ASSERT_TRUE(memory.readPage(5, page));
    EXPECT_FALSE(truePage(5, page));
    EXPECT_FALSE(memory.readPage(6, page));
    EXPECT_FALSE(memory.readPage(7, page)) << "every later read fails too";
}

// The same, with the page handed out right: confirmed by a third read, the operation goes on.
TEST_F(NoisyRead, PagesHandedOutRightBeforeTheNoiseAreConfirmed) {
    flip({2}, DataByte, false);
    Page page{};
    ASSERT_TRUE(memory.readPage(5, page));
    ASSERT_TRUE(memory.readPage(6, page));
    EXPECT_TRUE(truePage(6, page));
    ASSERT_TRUE(memory.readPage(7, page));
    EXPECT_TRUE(truePage(7, page));
}

// Streams: the second pass carries a flipped bit on page 6. The passes disagree, a third pass
// is read, and page 6 alone is read again page by page.
TEST_F(NoisyRead, APageOnWhichTheStreamedPassesDisagreeIsReadAgain) {
    flip({1}, 12 + 2 * 32 + 5, false);
    memory.expect(4, 10);
    for (int p = 4; p <= 10; ++p) {
        Page page{};
        ASSERT_TRUE(memory.readPage(p, page)) << p;
        EXPECT_TRUE(truePage(p, page)) << p;
    }
    EXPECT_TRUE(memory.check().noiseSeen);
    EXPECT_EQ(bus.calls(sim::LibraryCall::Block), 3 + 3) << "three passes, three reads of page 6";
}

// The device is lifted in the middle of the first pass of a stream: the passes disagree, the
// pages are read page by page from a reader that is empty now, and the reads fail cleanly.
TEST_F(NoisyRead, ALiftInTheMiddleOfAStreamFailsTheReadsCleanly) {
    line.liftAfterBytes(12 + 3 * 32 + 10);
    memory.expect(4, 20);
    Page page{};
    EXPECT_FALSE(memory.readPage(4, page));
    EXPECT_FALSE(memory.readPage(5, page));
    EXPECT_FALSE(line.lifted().empty());
}

} // namespace
} // namespace kordan::dsd
