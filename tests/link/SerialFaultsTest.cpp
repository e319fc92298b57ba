// The serial driver's paths under faults of the adapter, against the adapter model in the
// process on a driven clock: short and corrupted replies, silence, devices lifted inside a
// frame, the adapter pulled out and plugged back in. Times are those of a real adapter.
#include "devices/DeviceMemory.h"
#include "link/ErrorCodes.h"
#include "link/InProcessAdapterFixture.h"
#include "link/Trace.h"
#include "sim/MemoryDevice.h"

#include <algorithm>

namespace kordan::test {
namespace {

using namespace std::chrono_literals;
namespace errc = link::errc;

// Counts the master resets (breaks) that begin every detection.
struct DetectionCounter : link::FrameTrace {
    int breaks = 0;
    void frame(Direction, std::span<const uint8_t>) override {}
    void note(std::string_view text) override { breaks += text == "break"; }
};

class SerialFaults : public InProcessAdapterTest {
protected:
    sim::DS1996& putDsd() {
        auto& dsd = line.emplace<sim::DS1996>(0x4D3CULL);
        for (int i = 0; i < dsd.memorySize(); ++i)
            dsd.memory()[size_t(i)] = uint8_t(i * 13 + 1);
        return dsd;
    }
    bool readPage(sim::DS1996& dsd, int32_t h, int page) {
        std::array<uint8_t, devices::ReadMemoryFrame> buffer{};
        const auto ta = uint16_t(page * devices::PageSize);
        return devices::readPage({*adapter, h, dsd.rom()}, uint8_t(ta), uint8_t(ta >> 8), buffer) &&
               std::equal(buffer.begin() + 12, buffer.end(), dsd.page(page).begin());
    }
};

TEST_F(SerialFaults, AShortConfigurationReplyCostsOneMoreTryWithinTheDetection) {
    const int32_t h = adapter->startSession(Port);
    ASSERT_GT(h, 0);
    emulated.model().truncateNextReply(3);
    EXPECT_EQ(adapter->setup(h), 1);
    EXPECT_EQ(adapter->linkBaud(h), 19200);

    // It stays short: something answers, but no adapter of ours.
    emulated.model().silenceAfterReplies(3);
    const auto took = timed([&] { EXPECT_EQ(adapter->setup(h), 0); });
    EXPECT_LE(took, options.detectBudget + 20ms);
    emulated.model().clearFaults();
    EXPECT_EQ(adapter->setup(h), 1);
}

// A line that carries only 9600 baud: the tries at the faster rate may use up one
// detection's time, but they are not made again, so the next tick's set-up works.
TEST_F(SerialFaults, ALineOfOnly9600BaudIsSetUpByTheNextTickAtTheLatest) {
    emulated.model().setLineLimitBaud(9600);
    const int32_t h = adapter->startSession(Port);
    ASSERT_GT(h, 0);
    const bool first = adapter->setup(h) == 1;
    EXPECT_TRUE(first || adapter->setup(h) == 1);
    EXPECT_EQ(adapter->linkBaud(h), 9600);
    line.emplace<sim::DS1996>(0x3C4D5EULL);
    EXPECT_EQ(adapter->touchReset(h), 1);
    // Later detections go straight to 9600, well within their time.
    const auto took = timed([&] { EXPECT_EQ(adapter->setup(h), 1); });
    EXPECT_LE(took, options.detectBudget);
}

TEST_F(SerialFaults, AResetReplyWithoutItsTopBitsFailsOnceThenAtOnceUntilTheNextTick) {
    line.emplace<sim::DS1990A>(0x3C5AULL);
    const int32_t h = readySession();
    emulated.model().corruptReply(0, 0xC0);
    EXPECT_EQ(adapter->touchReset(h), errc::BadAnswer);
    const auto before = sent();
    EXPECT_EQ(adapter->touchReset(h), errc::BadAnswer);
    link::SearchState state;
    EXPECT_EQ(adapter->first(h, state), errc::BadAnswer);
    EXPECT_EQ(sent(), before) << "nothing sent while out of step";
    clock.advance(options.redetectAfter);
    EXPECT_EQ(adapter->touchReset(h), 1);
    EXPECT_GT(sent(), before);
}

TEST_F(SerialFaults, ADeviceLiftedDuringTheSearchFailsItAfterTheFirstBit) {
    line.emplace<sim::DS1990A>(0x3C5AULL);
    const int32_t h = readySession();
    // The lift comes after k characters of the search's writes: the reset, then the search
    // itself; from the first bit on the devices are gone.
    std::vector<int> results;
    for (long k = 1;; ++k) {
        line.putBack();
        emulated.model().atHostByte(k, [&] { line.liftAfterBytes(0); });
        link::SearchState state;
        const int r = adapter->first(h, state);
        emulated.model().clearFaults();
        results.push_back(r);
        if (r == 1)
            break;
        ASSERT_LT(k, 100);
    }
    // Before the first bit: nobody answered (0); during the pass: failed; after it: found.
    const auto failed = std::find(results.begin(), results.end(), errc::SearchFailed);
    ASSERT_NE(failed, results.end());
    EXPECT_EQ(results.front(), 0);
    EXPECT_TRUE(std::all_of(results.begin(), failed, [](int r) { return r == 0; }));
    EXPECT_TRUE(
        std::all_of(failed, results.end() - 1, [](int r) { return r == errc::SearchFailed; }));
}

TEST_F(SerialFaults, TheAdapterComesBackAfterAnUnplug) {
    auto& dsd = putDsd();
    const int32_t h = readySession();
    ASSERT_TRUE(readPage(dsd, h, 3));

    // Pulled out in the middle of a page's frame.
    emulated.unplugAfterHostBytes(20);
    EXPECT_FALSE(readPage(dsd, h, 4));
    link::SearchState state;
    uint8_t buffer[10] = {};
    EXPECT_EQ(adapter->touchReset(h), errc::PortLost);
    EXPECT_EQ(adapter->first(h, state), errc::PortLost);
    EXPECT_EQ(adapter->block(h, buffer, 10), errc::PortLost);
    EXPECT_EQ(adapter->setup(h), errc::PortLost);
    EXPECT_EQ(adapter->linkBaud(h), 0);

    emulated.plugIn();
    EXPECT_EQ(adapter->touchReset(h), 1) << "opened again and detected at once";
    EXPECT_EQ(adapter->linkBaud(h), 19200);
    EXPECT_TRUE(readPage(dsd, h, 4));
}

TEST_F(SerialFaults, ACorruptedByteInAPageIsCaughtByTheSecondReadAndReadAgain) {
    auto& dsd = putDsd();
    const int32_t h = readySession();
    // The first transaction's reply: the reset byte, then the frame; byte 20 of the frame is
    // page data.
    emulated.model().corruptReply(1 + 20, 0x10);
    EXPECT_TRUE(readPage(dsd, h, 9));
}

// A page loop (a DSD download, a clock clearing) with the adapter failing inside it: each
// page returns within the bound, and the loop detects the adapter once per wait, not once per
// transaction.
TEST_F(SerialFaults, APageLoopHoldsEachPageBrieflyWhenTheAdapterFails) {
    DetectionCounter detections;
    options.trace = &detections;
    adapter = std::make_unique<link::SerialAdapter>(ports, options);
    auto& dsd = putDsd();
    const int32_t h = readySession();

    struct Fault {
        const char* name;
        std::function<void()> make;
    } faults[] = {
        {"silent from the 30th reply",
         [&] {
             emulated.model().silenceAfterReplies(30);
         }},
        {"garbage from the 30th reply",
         [&] {
             for (long i = 30; i < 20000; ++i)
                 emulated.model().corruptReply(i, 0x5A);
         }},
        {"unplugged at the 40th character",
         [&] {
             emulated.unplugAfterHostBytes(40);
         }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        f.make();
        detections.breaks = 0;
        std::chrono::microseconds longest{}, total{};
        const uint8_t data[4] = {1, 2, 3, 4};
        for (int page = 0; page < 256; ++page) {
            // A page read, as a download does, and a write, as a clearing does.
            const auto took = timed([&] {
                readPage(dsd, h, page);
                const auto ta = uint16_t(page * devices::PageSize);
                devices::writePage({*adapter, h, dsd.rom()}, uint8_t(ta), uint8_t(ta >> 8), data);
            });
            longest = std::max(longest, took);
            total += took;
        }
        EXPECT_LE(longest, 300ms);
        // At most one detection (up to two master resets) per wait, and one to begin with.
        const auto waits = total / options.redetectAfter + 1;
        EXPECT_LE(detections.breaks, 2 * waits) << total.count() << " us";
        emulated.model().clearFaults();
        emulated.plugIn();
        clock.advance(options.redetectAfter);
        EXPECT_TRUE(readPage(dsd, h, 0)) << "back after the fault";
    }
}

} // namespace
} // namespace kordan::test
