// Page reads and writes of a DS1996 at overdrive through the serial driver and the adapter
// model, on a driven clock: the same bytes as at standard speed, and standard speed again
// whenever overdrive does not work.
#include "app/IniFile.h"
#include "devices/DeviceMemory.h"
#include "link/InProcessAdapterFixture.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"

#include <cstdio>
#include <vector>

namespace kordan::test {
namespace {

class Overdrive : public InProcessAdapterTest {
protected:
    // A DS1996 with every byte different from its neighbours and no page of 0xFF.
    sim::DS1996& putDsd(uint64_t serial = 0xE30C96ULL) {
        auto& dsd = line.emplace<sim::DS1996>(serial);
        for (int i = 0; i < dsd.memorySize(); ++i)
            dsd.memory()[size_t(i)] = uint8_t(i * 7 + i / 256);
        return dsd;
    }
    // The adapter again with the options as they are now.
    void reopenAdapter() { adapter = std::make_unique<link::SerialAdapter>(ports, options); }

    // Every page read through the device memory calls; empty when one failed.
    std::vector<uint8_t> readAll(int32_t h, const sim::DS1996& dsd) {
        std::vector<uint8_t> out;
        const devices::Device d{*adapter, h, dsd.rom()};
        std::array<uint8_t, devices::ReadMemoryFrame> frame{};
        for (int page = 0; page < 256; ++page) {
            const int address = page * 32;
            if (!devices::readPage(d, uint8_t(address), uint8_t(address >> 8), frame))
                return {};
            out.insert(out.end(), frame.begin() + 12, frame.end());
        }
        return out;
    }
    std::vector<uint8_t> contents(const sim::DS1996& dsd) const {
        return {dsd.memory().begin(), dsd.memory().end()};
    }
};

TEST_F(Overdrive, AFullReadAtOverdriveEqualsOneAtStandardSpeedAndIsFaster) {
    auto& dsd = putDsd();
    const int32_t h = readySession();
    std::vector<uint8_t> fast;
    const auto fastTime = timed([&] { fast = readAll(h, dsd); });
    const long fastSlots = line.overdriveSlotCount();
    EXPECT_EQ(emulated.model().stats().overruns, 0u);
    EXPECT_EQ(adapter->linkBaud(h), 115200);
    adapter->endSession(h);

    options.overdrive = false;
    reopenAdapter();
    const int32_t h2 = readySession();
    std::vector<uint8_t> slow;
    const auto slowTime = timed([&] { slow = readAll(h2, dsd); });

    ASSERT_EQ(fast.size(), 8192u);
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(fast, contents(dsd));
    // Nearly all of it at overdrive: 512 frames of 44 bytes; nothing at all when it is off.
    EXPECT_GE(fastSlots, 512L * 44 * 8);
    EXPECT_EQ(line.overdriveSlotCount(), fastSlots);
    EXPECT_LT(fastTime.count() * 2, slowTime.count());
}

TEST_F(Overdrive, APageWrittenAtOverdriveIsInTheMemory) {
    auto& dsd = putDsd();
    const int32_t h = readySession();
    const devices::Device d{*adapter, h, dsd.rom()};
    std::array<uint8_t, 32> data{};
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0xE3 - i); // command-mode escapes included
    const long before = line.overdriveSlotCount();
    ASSERT_TRUE(devices::writePage(d, 0x40, 0x1F, data));
    EXPECT_GT(line.overdriveSlotCount(), before + 3 * 14 * 8);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), dsd.page(0x1F40 / 32).begin()));
}

// Whatever keeps overdrive from working, every page still comes: the rest of the operation
// runs at standard speed.
TEST_F(Overdrive, FallsBackToStandardSpeedAndNeverLosesAPage) {
    struct Case {
        const char* what;
        bool refuses;      // the device does not take the overdrive commands
        double odErrors;   // the line flips overdrive slots at this rate
        int lineLimitBaud; // the cable carries no faster rate (0: any)
    };
    const Case cases[] = {
        {"device refuses overdrive", true, 0, 0},
        {"line corrupts overdrive bits", false, 0.02, 0},
        {"link cannot run at 115200 baud", false, 0, 19200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        line.takeAll();
        auto& dsd = putDsd();
        dsd.setOverdriveCapable(!c.refuses);
        line.setOverdriveBitErrorRate(c.odErrors);
        emulated.model().setLineLimitBaud(c.lineLimitBaud);
        reopenAdapter();
        const int32_t h = readySession();
        EXPECT_EQ(readAll(h, dsd), contents(dsd));

        const devices::Device d{*adapter, h, dsd.rom()};
        const std::array<uint8_t, 5> data{1, 2, 3, 4, 5};
        EXPECT_TRUE(devices::writePage(d, 0x03, 0x00, data));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), dsd.page(0).begin() + 3));
        adapter->endSession(h);
    }
    EXPECT_GT(line.bitErrorCount(), 0) << "the corrupting line was used at overdrive";
}

TEST_F(Overdrive, TheNextOperationTriesOverdriveAgain) {
    auto& dsd = putDsd();
    line.setOverdriveBitErrorRate(1.0); // every overdrive slot flips
    const int32_t h = readySession();
    const devices::Device d{*adapter, h, dsd.rom()};
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    ASSERT_TRUE(devices::readPage(d, 0x20, 0x00, frame));
    EXPECT_TRUE(std::equal(frame.begin() + 12, frame.end(), dsd.page(1).begin()));
    const long failedAt = line.overdriveSlotCount();
    EXPECT_GT(failedAt, 0);

    line.setOverdriveBitErrorRate(0);
    ASSERT_TRUE(devices::readPage(d, 0x40, 0x00, frame));
    EXPECT_TRUE(std::equal(frame.begin() + 12, frame.end(), dsd.page(2).begin()));
    EXPECT_GE(line.overdriveSlotCount() - failedAt, 2L * 44 * 8);
}

TEST_F(Overdrive, OtherDevicesAndOtherCallsStayAtStandardSpeed) {
    auto& clock1994 = line.emplace<sim::DS1994>(0x1994ULL);
    const int32_t h = readySession();
    const devices::Device d{*adapter, h, clock1994.rom()};
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    std::array<uint8_t, devices::RegisterFrame> registers{};
    EXPECT_TRUE(devices::readTimeKeepingReg(d, registers));
    clock1994.page(3)[0] = 0x11;
    EXPECT_TRUE(devices::readPage(d, 0x60, 0x00, frame));
    EXPECT_EQ(frame[12], 0x11);
    EXPECT_EQ(line.overdriveSlotCount(), 0);
    EXPECT_EQ(adapter->linkBaud(h), 19200);

    // A DS1996 read with overdrive not asked for by the caller.
    line.takeAll();
    auto& dsd = putDsd();
    devices::Device standard{*adapter, h, dsd.rom()};
    standard.overdrive = false;
    EXPECT_TRUE(devices::readPage(standard, 0x00, 0x01, frame));
    EXPECT_EQ(line.overdriveSlotCount(), 0);
}

TEST_F(Overdrive, TheSearchAfterAnOverdriveReadRunsAtTheLinksOwnRate) {
    auto& dsd = putDsd();
    const int32_t h = readySession();
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    ASSERT_TRUE(devices::readPage({*adapter, h, dsd.rom()}, 0, 0, frame));
    EXPECT_EQ(adapter->linkBaud(h), 115200);
    link::SearchState state;
    EXPECT_EQ(adapter->touchReset(h), 1);
    EXPECT_EQ(adapter->first(h, state), 1);
    EXPECT_EQ(state.rom, dsd.rom());
    EXPECT_EQ(adapter->linkBaud(h), 19200);
    EXPECT_EQ(emulated.model().stats().overruns, 0u);
}

// What the poll does when a DSD is placed: page 0 read, then the next tick's reset and
// search (which takes the link back to its own rate). No slower at overdrive.
TEST_F(Overdrive, ThePollOfAPlacedDsdIsNoSlower) {
    auto& dsd = putDsd();
    auto pollTwice = [&] {
        const int32_t h = readySession();
        std::array<uint8_t, devices::ReadMemoryFrame> frame{};
        link::SearchState state;
        const auto t = timed([&] {
            for (int tick = 0; tick < 2; ++tick) {
                EXPECT_EQ(adapter->touchReset(h), 1);
                EXPECT_EQ(adapter->first(h, state), 1);
                EXPECT_TRUE(devices::readPage({*adapter, h, dsd.rom()}, 0, 0, frame));
            }
            EXPECT_EQ(adapter->touchReset(h), 1);
            EXPECT_EQ(adapter->first(h, state), 1);
        });
        adapter->endSession(h);
        return t;
    };
    const auto fast = pollTwice();
    options.overdrive = false;
    reopenAdapter();
    const auto slow = pollTwice();
    EXPECT_LE(fast.count(), slow.count());
    std::printf("poll with page 0 twice: %lld us at overdrive, %lld us at standard speed\n",
                (long long)fast.count(), (long long)slow.count());
}

TEST(OverdriveSetting, LinkSectionOverdriveZeroTurnsItOff) {
    const struct {
        const char* ini;
        bool allowed;
    } cases[] = {
        {"", true},
        {"[Ports]\r\nCOM1=/dev/ttyS0\r\n", true},
        {"[Link]\r\nOverdrive=1\r\n", true},
        {"[Link]\r\nOverdrive=0\r\n", false},
        {"[Link]\r\nOverdrive= 0 \r\n", false},
        {"[Ports]\r\nOverdrive=0\r\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link::overdriveAllowed(IniFile(QByteArray(c.ini))), c.allowed) << c.ini;
}

} // namespace
} // namespace kordan::test
