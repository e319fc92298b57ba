/*
 * Tests the DeviceMemory page and clock routines against simulated devices on a virtual line, with
 * a CallRecorder between the routines and the bus that logs each Block and TouchReset with the
 * bytes sent and received. Each test places one simulated device, calls readPage, writePage,
 * readTimeKeepingReg, readDS1904Clock or writeDS1904Clock through a Device built from the
 * recorder, the session and the device's ROM, and then checks the result, the call counts and the
 * frames on the line. Faults are injected through the recorder's afterCall hook, which runs after
 * each recorded call and can change device memory, force a short exchange or drive the line
 * directly. In the failing cases shown, the routines stop after ten attempts.
 */
#include "devices/DeviceMemory.h"

#include "sim/CallRecorder.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"

#include <gtest/gtest.h>
#include <random>

namespace kordan::devices {
namespace {

using sim::LibraryCall;

// A virtual bus with a device on the reader, every call recorded.
struct Reader : ::testing::Test {
    // The simulated clock devices take this clock, so a test moves their time only through
    // advanceSeconds.
    sim::ManualClock clock{10'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    // Every call the routines make goes through the recorder, so blocks(), resets() and
    // blockRecords() see it, and afterCall can act between two calls of one routine.
    sim::CallRecorder calls{bus};
    int32_t session = bus.startSession(1);

    Device target(const sim::VirtualDevice& d) { return {calls, session, d.rom()}; }
    int blocks() const { return calls.count(LibraryCall::Block); }
    int resets() const { return calls.count(LibraryCall::TouchReset); }
    // Collects the Block records in call order, so r[0] is the first exchange of the routine under
    // test.
    std::vector<const sim::CallRecorder::Record*> blockRecords() const {
        std::vector<const sim::CallRecorder::Record*> out;
        for (const auto& r : calls.records())
            if (r.call == LibraryCall::Block)
                out.push_back(&r);
        return out;
    }
};

// Builds the start of an addressed frame: the Match ROM command, the eight ROM bytes, then the
// given bytes. With a three-byte command this puts the command at index 9 and the data from index
// 12.
std::vector<uint8_t> head(const sim::RomBytes& rom, std::initializer_list<uint8_t> rest) {
    std::vector<uint8_t> out{MatchRom};
    out.insert(out.end(), rom.begin(), rom.end());
    out.insert(out.end(), rest);
    return out;
}

// Clamps n so that a record shorter than n compares as a mismatch instead of being read past its
// end.
std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + long(std::min(n, bytes.size()))};
}

TEST_F(Reader, ReadPageReadsThePageTwiceInFramesOf44) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    for (int i = 0; i < 32; ++i)
        dsd.memory()[size_t(0x1FE0 + i)] = uint8_t(i + 1);
    std::array<uint8_t, ReadMemoryFrame> frame{};
    // The address goes low byte first: 0xE0, 0x1F reads from 0x1FE0, where the loop above stored 1
    // to 32.
    ASSERT_TRUE(readPage(target(dsd), 0xE0, 0x1F, frame));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 12),
              head(dsd.rom(), {0xF0, 0xE0, 0x1F}));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(frame[size_t(12 + i)], i + 1);

    ASSERT_EQ(blocks(), 2);
    EXPECT_EQ(resets(), 2);
    // Both reads send the same 44 bytes, the 12-byte header and then 32 0xFF slots for the device
    // to fill.
    for (const auto* r : blockRecords()) {
        ASSERT_EQ(r->sent.size(), 44u);
        EXPECT_EQ(prefix(r->sent, 12), head(dsd.rom(), {0xF0, 0xE0, 0x1F}));
        EXPECT_EQ(std::vector<uint8_t>(r->sent.begin() + 12, r->sent.end()),
                  std::vector<uint8_t>(32, 0xFF));
    }
    // Every exchange follows a reset.
    EXPECT_EQ(calls.records()[0].call, LibraryCall::TouchReset);
    EXPECT_EQ(calls.records()[2].call, LibraryCall::TouchReset);
}

// Ten attempts of two reads each account for the 20 blocks and 20 resets. An all-0xFF page fails
// whether the memory really holds it, the device leaves it undriven or no device answers.
TEST_F(Reader, ReadPageGivesUpOnAnAllOnesPageAfterTenAttempts) {
    struct Case {
        const char* name;
        std::function<void(sim::DS1996&)> arrange;
    };
    const Case cases[] = {
        {"memory holds 0xFF",
         [](sim::DS1996& d) {
             std::fill(d.page(5).begin(), d.page(5).end(), uint8_t(0xFF));
         }},
        {"page not driven",
         [](sim::DS1996& d) {
             d.setBlankPage(5);
         }},
        {"device lifted",
         [this](sim::DS1996&) {
             line.liftAfterBytes(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh device and an empty record, so its counts cover that case
        // only.
        line.takeAll();
        calls.clear();
        auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
        // The rest of the memory holds 0x11, so only page 5 can be all ones.
        std::fill(dsd.memory().begin(), dsd.memory().end(), uint8_t(0x11));
        c.arrange(dsd);
        std::array<uint8_t, ReadMemoryFrame> frame{};
        // Low byte 0xA0 with high byte 0x00 is address 160, the start of page 5 (5 × 32).
        EXPECT_FALSE(readPage(target(dsd), 0xA0, 0x00, frame));
        EXPECT_EQ(blocks(), 20);
        EXPECT_EQ(resets(), 20);
    }
}

TEST_F(Reader, ReadPageRepeatsAnAttemptWhoseTwoReadsDiffer) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    dsd.page(0)[7] = 0x01;
    calls.afterCall = [&](const sim::CallRecorder::Record& r) {
        // The change comes after the first block, so the second read sees 0x02 where the first saw
        // 0x01.
        if (r.call == LibraryCall::Block && blocks() == 1)
            dsd.page(0)[7] = 0x02; // the page changes between the two reads
    };
    std::array<uint8_t, ReadMemoryFrame> frame{};
    ASSERT_TRUE(readPage(target(dsd), 0x00, 0x00, frame));
    EXPECT_EQ(frame[12 + 7], 0x02);
    EXPECT_EQ(blocks(), 5) << "after reads that disagreed, the next attempt takes three";
}

TEST_F(Reader, ReadPageRepeatsAnAttemptWhoseSecondExchangeIsShort) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    dsd.page(0)[0] = 0x42;
    calls.afterCall = [&](const sim::CallRecorder::Record& r) {
        // Forces the next Block, the second read of the first attempt, to 43 bytes, one short of
        // the 44-byte frame. The retry then takes two more blocks, four in all.
        if (r.call == LibraryCall::Block && blocks() == 1)
            bus.force(LibraryCall::Block, 43);
    };
    std::array<uint8_t, ReadMemoryFrame> frame{};
    ASSERT_TRUE(readPage(target(dsd), 0x00, 0x00, frame));
    EXPECT_EQ(frame[12], 0x42);
    EXPECT_EQ(blocks(), 4);
}

// Bit errors on the line, in both directions: whatever the page read returns as a success
// is what the device holds. Two reads can only agree on a wrong page when the same bit
// flips in both, about 256 r^2 per attempt (3e-6 at this rate), so no seed here hits it;
// at noise rates a thousand times higher it does happen, about once in a thousand attempts.
TEST_F(Reader, ReadPageNeverReturnsCorruptedData) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    int successes = 0;
    int retried = 0;
    const int seeds = 3000;
    for (uint64_t seed = 1; seed <= seeds; ++seed) {
        std::mt19937_64 rng(seed);
        // Each seed picks a page and fills it with new random bytes, so a stale frame cannot pass
        // the comparison below.
        int page = int(rng() % 256);
        for (uint8_t& b : dsd.page(page))
            b = uint8_t(rng());
        // The noise is seeded with the loop's seed, so a failing seed can be rerun alone.
        line.setBitErrorRate(1e-4, seed);
        calls.clear();
        std::array<uint8_t, ReadMemoryFrame> frame{};
        auto ta = uint16_t(page * 32);
        if (!readPage(target(dsd), uint8_t(ta), uint8_t(ta >> 8), frame))
            continue;
        ++successes;
        // Any attempt beyond the first shows up as more than two blocks.
        retried += blocks() > 2 ? 1 : 0;
        ASSERT_TRUE(std::equal(frame.begin() + 12, frame.end(), dsd.page(page).begin()))
            << "seed " << seed;
    }
    // About 7 % of first attempts meet an error; the retries recover them all.
    EXPECT_EQ(successes, seeds);
    EXPECT_GT(retried, 100);
}

TEST_F(Reader, WritePageAtRegisterOffset0x12ComparesTheTwoBytesFromTheTargetOffset) {
    auto& dev = line.emplace<sim::DS1994>(0xFBC52B, clock);
    std::array<uint8_t, 30> regs{};
    // 0xAA at register 0x16 must survive the write. The checks below show that only 0x12 and 0x13
    // change.
    regs[0x16] = 0xAA;
    dev.setRegisters(regs);
    const uint8_t data[2] = {0x34, 0x12};
    ASSERT_TRUE(writePage(target(dev), 0x12, 0x02, data));

    auto r = blockRecords();
    ASSERT_EQ(r.size(), 3u);
    // Write Scratchpad carries the command, the target address low then high, and the two data
    // bytes.
    EXPECT_EQ(r[0]->sent, head(dev.rom(), {0x0F, 0x12, 0x02, 0x34, 0x12}));
    EXPECT_EQ(r[1]->sent.size(), 45u);
    EXPECT_EQ(prefix(r[1]->sent, 10), head(dev.rom(), {0xAA}));
    // The read-back returns the target address, then the E/S byte 0x13 (0x12 + 2 − 1), then the
    // data.
    EXPECT_EQ(prefix(r[1]->received, 15), head(dev.rom(), {0xAA, 0x12, 0x02, 0x13, 0x34, 0x12}));
    // The copy sends back the E/S byte as read: ending offset 0x13, no flags.
    EXPECT_EQ(prefix(r[2]->sent, 13), head(dev.rom(), {0x55, 0x12, 0x02, 0x13}));

    std::array<uint8_t, 30> after = dev.registers();
    EXPECT_EQ(after[0x12], 0x34);
    EXPECT_EQ(after[0x13], 0x12);
    EXPECT_EQ(after[0x16], 0xAA);
    EXPECT_EQ(after[0x11], 0x00);
    EXPECT_EQ(after[0x14], 0x00);
}

TEST_F(Reader, WritePageSendsNoCopyUntilTheScratchpadReadsBackRight) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    std::vector<uint8_t> data(32, 0x00);
    calls.afterCall = [&](const sim::CallRecorder::Record& r) {
        if (r.call == LibraryCall::Block && blocks() == 1)
            bus.force(LibraryCall::Block, 45); // the read-back does not happen
    };
    ASSERT_TRUE(writePage(target(dsd), 0x60, 0x00, data));
    auto r = blockRecords();
    // Five blocks: write, failed read-back, write, read-back, copy. The failed read-back is
    // followed by no copy.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[2]->sent[9], WriteScratchpad); // straight to the next attempt
    EXPECT_EQ(r[4]->sent[9], CopyScratchpad);
}

TEST_F(Reader, WritePageFailsOnAnAbsentDeviceWithoutACopy) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    line.liftAfterBytes(0);
    const uint8_t data[1] = {0x33};
    EXPECT_FALSE(writePage(target(dsd), 0x00, 0x00, data));
    EXPECT_EQ(blocks(), 20);
    // No block has the size of a copy frame, so a write that was never read back is never copied.
    for (const auto* r : blockRecords())
        EXPECT_NE(r->sent.size(), size_t(CopyScratchpadFrame));
}

// Someone else moves the target address between the read-back and the copy: the device
// refuses the copy, and the write must not count as done.
TEST_F(Reader, WritePageNoticesARefusedCopy) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    calls.afterCall = [&](const sim::CallRecorder::Record& r) {
        // Runs once, after the first read-back and before its copy. Read Memory at 0x0100 moves
        // the device's target address away from the one the copy sends.
        if (r.call == LibraryCall::Block && blocks() == 2) {
            line.reset();
            for (uint8_t b : {0xCC, 0xF0, 0x00, 0x01}) // Read Memory loads TA1 TA2
                line.touchByte(b);
        }
    };
    const uint8_t data[3] = {7, 8, 9};
    ASSERT_TRUE(writePage(target(dsd), 0x40, 0x00, data));
    EXPECT_EQ(blocks(), 6); // the first copy was refused
    // The refused copy ends in 0xFF and the accepted one in 0x00. Only the accepted copy ends the
    // write.
    EXPECT_EQ(blockRecords()[2]->received.back(), 0xFF);
    EXPECT_EQ(blockRecords()[5]->received.back(), 0x00);
    EXPECT_EQ(dsd.memory()[0x40], 7);
    EXPECT_EQ(dsd.memory()[0x42], 9);
    // Nothing was written at the address the interfering Read Memory set.
    EXPECT_EQ(dsd.memory()[0x100], 0);
}

TEST_F(Reader, WritePageRejectsCountsTheScratchpadCannotHold) {
    auto& dsd = line.emplace<sim::DS1996>(0x1A2B3C);
    std::vector<uint8_t> data(33, 0x01);
    EXPECT_FALSE(writePage(target(dsd), 0x00, 0x00, {}));
    EXPECT_FALSE(writePage(target(dsd), 0x00, 0x00, data));
    // Offset 0x12 is 18, so 18 + 15 = 33 bytes overruns the 32-byte scratchpad while 14 ends
    // exactly at 32. Both rejections above happen before any call on the bus.
    EXPECT_FALSE(writePage(target(dsd), 0x12, 0x02, std::span(data).first(15)));
    EXPECT_TRUE(calls.records().empty());
    EXPECT_TRUE(writePage(target(dsd), 0x12, 0x02, std::span(data).first(14)));
}

TEST_F(Reader, ReadTimeKeepingRegReadsTheRegisterPage) {
    auto& dev = line.emplace<sim::DS1994>(0xFBC52B, clock);
    std::array<uint8_t, 30> regs{};
    regs[0x01] = 0x10;
    regs[0x12] = 0x05;
    dev.setRegisters(regs);
    dev.setClock(0x01020304);
    std::array<uint8_t, RegisterFrame> frame{};
    ASSERT_TRUE(readTimeKeepingReg(target(dev), frame));
    EXPECT_EQ(prefix(blockRecords()[0]->sent, 12), head(dev.rom(), {0xF0, 0x00, 0x02}));
    EXPECT_EQ(frame[12 + 0x01], 0x10);
    // The counter 0x01020304 lies low byte first in registers 0x03 to 0x06.
    EXPECT_EQ(frame[12 + 0x03], 0x04);
    EXPECT_EQ(frame[12 + 0x06], 0x01);
    EXPECT_EQ(frame[12 + 0x12], 0x05);
    EXPECT_EQ(blocks(), 1);

    line.liftAfterBytes(0); // no device: 30 bytes of 0xFF are no registers
    calls.clear();
    EXPECT_FALSE(readTimeKeepingReg(target(dev), frame));
    // A register read takes one block per attempt, so ten attempts make ten blocks.
    EXPECT_EQ(blocks(), 10);
}

TEST_F(Reader, ReadDS1904ClockTakesAConsistentNonEmptyImage) {
    auto& dev = line.emplace<sim::DS1904>(0xFBC52B, clock);
    dev.setControl(0x0C);
    dev.setSeconds(0x11223344);
    std::array<uint8_t, ClockFrame> frame{};
    ASSERT_TRUE(readDS1904Clock(target(dev), frame));
    EXPECT_EQ(prefix(blockRecords()[0]->sent, 10), head(dev.rom(), {0x66}));
    // After the ten-byte header the frame holds the five-byte image twice, the control byte and
    // then the seconds low byte first, and the two copies agree.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 10, frame.end()),
              std::vector<uint8_t>({0x0C, 0x44, 0x33, 0x22, 0x11, 0x0C, 0x44, 0x33, 0x22, 0x11}));

    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case failing[] = {
        {"five zero bytes",
         [&] {
             dev.setControl(0);
             dev.setSeconds(0);
         }},
        {"no device",
         [&] {
             line.liftAfterBytes(0);
         }},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.name);
        // The cases build on each other: the device is lifted only after the zero-image case has
        // run.
        c.arrange();
        calls.clear();
        EXPECT_FALSE(readDS1904Clock(target(dev), frame));
        EXPECT_EQ(blocks(), 10);
    }
}

TEST_F(Reader, WriteDS1904ClockWritesAndReadsBack) {
    auto& dev = line.emplace<sim::DS1904>(0xFBC52B, clock);
    const uint8_t image[5] = {0x1C, 0x10, 0x20, 0x30, 0x40};
    ASSERT_TRUE(writeDS1904Clock(target(dev), image));
    auto r = blockRecords();
    ASSERT_EQ(r.size(), 2u);
    // The ten blocks of a failed read before this point are gone from this record, since only this
    // test's writes were recorded from emplace onward; Write Clock sends 0x99 and the five image
    // bytes unchanged.
    EXPECT_EQ(r[0]->sent, head(dev.rom(), {0x99, 0x1C, 0x10, 0x20, 0x30, 0x40}));
    EXPECT_EQ(r[1]->sent.size(), 20u);
    EXPECT_EQ(dev.control(), 0x1C);
    // The seconds are stored low byte first: 0x10, 0x20, 0x30, 0x40 give 0x40302010.
    EXPECT_EQ(dev.seconds(), 0x40302010u);

    calls.clear();
    // A four-byte image is refused before any call on the bus.
    EXPECT_FALSE(writeDS1904Clock(target(dev), std::span(image).first(4)));
    EXPECT_TRUE(calls.records().empty());
}

// The counter moves on between the write and the read-back: the comparison fails and the
// same five bytes go out again, 10 times at most.
TEST_F(Reader, WriteDS1904ClockRetriesWhenTheCounterAdvances) {
    auto& dev = line.emplace<sim::DS1904>(0xFBC52B, clock);
    const uint8_t image[5] = {0x0C, 0x00, 0x01, 0x00, 0x00};
    int advances = 0;
    int advanceLimit = 0;
    bool written = false;
    calls.afterCall = [&](const sim::CallRecorder::Record& r) {
        // written tells whether the latest block was a Write Clock, so only the reset that follows
        // a write advances time.
        if (r.call == LibraryCall::Block)
            written = r.sent[9] == WriteClock;
        // The reset before the read-back ends the write: the counter starts from the bytes
        // written, and a second passes before the read.
        if (r.call == LibraryCall::TouchReset && written && advances < advanceLimit) {
            ++advances;
            clock.advanceSeconds(1);
        }
    };
    // With this limit every read-back sees the counter one second on, so all ten attempts fail:
    // ten writes plus ten read-backs make the 20 blocks.
    advanceLimit = 1000;
    EXPECT_FALSE(writeDS1904Clock(target(dev), image));
    EXPECT_EQ(blocks(), 20);
    int writes = 0;
    for (const auto* r : blockRecords()) {
        if (r->sent[9] != WriteClock)
            continue;
        ++writes;
        // Each retry resends the same image rather than one adjusted for the seconds that passed.
        EXPECT_EQ(r->sent, head(dev.rom(), {0x99, 0x0C, 0x00, 0x01, 0x00, 0x00}));
    }
    EXPECT_EQ(writes, 10);

    calls.clear();
    advances = 0;
    // Only the first read-back is spoiled: a failed write and read-back, then a good pair, four
    // blocks.
    advanceLimit = 1;
    EXPECT_TRUE(writeDS1904Clock(target(dev), image));
    EXPECT_EQ(blocks(), 4);
}

} // namespace
} // namespace kordan::devices
