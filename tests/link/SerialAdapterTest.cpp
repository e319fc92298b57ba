// Our serial driver against the DS2480B emulator on a pseudo-terminal: the real code path
// from the seven library calls down to the 1-Wire slots of the virtual devices.
#include "devices/DeviceMemory.h"
#include "link/Crc8.h"
#include "link/ErrorCodes.h"
#include "link/PtyEmulatorFixture.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kordan::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Frame = std::vector<uint8_t>;
namespace errc = link::errc;

// Match ROM, the ROM, then the command bytes, then `reads` bytes of 0xFF.
Frame frame(const sim::RomBytes& rom, std::initializer_list<uint8_t> command, size_t reads) {
    Frame f{0x55};
    f.insert(f.end(), rom.begin(), rom.end());
    f.insert(f.end(), command);
    f.insert(f.end(), reads, 0xFF);
    return f;
}

class SerialAdapterTest : public PtyEmulatorTest {
protected:
    // Reset, then the frame exchanged in place; returns the count.
    int transaction(int32_t h, Frame& f) {
        adapter->touchReset(h);
        return adapter->block(h, f.data(), int16_t(f.size()));
    }
};

TEST_F(SerialAdapterTest, SetupDetectsTheAdapterAndRaisesTheLinkRate) {
    const int32_t h = adapter->startSession(EmulatorPort);
    ASSERT_GT(h, 0);
    EXPECT_EQ(adapter->setup(h), 1);
    EXPECT_EQ(adapter->linkBaud(h), 19200);
    EXPECT_EQ(emulator->hostBaud(), 19200);
    EXPECT_EQ(chipBaud(), 19200);
    EXPECT_EQ(emulator->stats().overruns, 0u);

    // Again in the same session: breaks do not pass a pseudo-terminal, so this only works
    // because the master reset is also sent as a 0x00 at 4800 baud.
    EXPECT_EQ(adapter->setup(h), 1);
    EXPECT_EQ(adapter->linkBaud(h), 19200);

    // A new session after the port was closed.
    adapter->endSession(h);
    const int32_t h2 = adapter->startSession(EmulatorPort);
    ASSERT_GT(h2, 0);
    EXPECT_NE(h2, h);
    EXPECT_EQ(adapter->setup(h2), 1);
    EXPECT_EQ(adapter->touchReset(h), errc::BadHandle);
}

TEST_F(SerialAdapterTest, FallsBackTo9600WhenTheFasterRateFails) {
    emulator->setLineLimitBaud(9600);
    const int32_t h = readySession();
    EXPECT_EQ(adapter->linkBaud(h), 9600);
    EXPECT_EQ(chipBaud(), 9600);
    put<sim::DS1990A>(0x5A3CULL);
    EXPECT_EQ(adapter->touchReset(h), 1);
}

// Results the serial path shares with the virtual bus: LibraryContractTest.cpp.

TEST_F(SerialAdapterTest, BlockOf44BytesWithEscapesIsOneWriteAndOneRead) {
    // ROM bytes 0xE3 must go doubled in data mode.
    auto& dsd = put<sim::DS1996>(0xE3E3E3ULL);
    for (int i = 0; i < 32; ++i)
        dsd.page(7)[size_t(i)] = uint8_t(0xE3 - i);
    const int32_t h = readySession();

    ASSERT_EQ(adapter->touchReset(h), 1);
    Frame f = frame(dsd.rom(), {0xF0, 0xE0, 0x00}, 32);
    ASSERT_EQ(f.size(), 44u);
    const auto escapes = size_t(std::count(f.begin(), f.end(), 0xE3));
    ASSERT_GE(escapes, 3u);
    emulator->resetStats();
    ASSERT_EQ(adapter->block(h, f.data(), int16_t(f.size())), 44);
    const auto s = emulator->stats();
    EXPECT_EQ(s.hostWrites, 1u);
    EXPECT_EQ(s.bytesIn, 1 + 44 + escapes + 1) << "data mode, frame, doubled 0xE3, command mode";
    EXPECT_EQ(s.bytesOut, 44u);
    EXPECT_TRUE(std::equal(f.begin() + 12, f.end(), dsd.page(7).begin()));
    EXPECT_EQ(f[9], 0xF0);

    // Nothing on the line: every byte, 0xE3 runs included, comes back as sent.
    {
        auto l = emulator->lock();
        line.takeAll();
    }
    Frame raw(44);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = i % 3 == 0 ? 0xE3 : uint8_t(i * 37);
    const Frame sent = raw;
    EXPECT_EQ(adapter->block(h, raw.data(), int16_t(raw.size())), 44);
    EXPECT_EQ(raw, sent);
}

TEST_F(SerialAdapterTest, FindsReadsAndWritesEveryDeviceKind) {
    sim::ManualClock time(0);
    const int32_t h = readySession();
    link::SearchState state;
    std::array<int16_t, 8> rom{};
    sim::RomBytes found{};
    auto find = [&] {
        EXPECT_EQ(adapter->touchReset(h), 1);
        EXPECT_EQ(adapter->first(h, state), 1);
        EXPECT_EQ(adapter->readRom(h, state, rom), 1);
        for (size_t i = 0; i < 8; ++i)
            found[i] = uint8_t(rom[i]);
        EXPECT_EQ(link::crc8(std::span(found).first(7)), found[7]);
    };
    const devices::Device d{*adapter, h, found}; // the device find() found last
    auto clear = [&] {
        auto l = emulator->lock();
        line.takeAll();
    };

    const auto& mark = put<sim::DS1990A>(0x3C5AULL);
    find();
    EXPECT_EQ(found, mark.rom());
    clear();

    auto& dsd = put<sim::DS1996>(0xE377ULL);
    dsd.page(255)[31] = 0x42;
    find();
    EXPECT_EQ(found, dsd.rom());
    std::array<uint8_t, devices::ReadMemoryFrame> page{};
    ASSERT_TRUE(devices::readPage(d, 0xE0, 0x1F, page));
    EXPECT_TRUE(std::equal(page.begin() + 12, page.end(), dsd.page(255).begin()));
    const uint8_t data[] = {0xE3, 0x00, 0xE3, 0xE3, 0xFF, 0x5A};
    ASSERT_TRUE(devices::writePage(d, 0x6A, 0x00, data));
    EXPECT_TRUE(std::equal(std::begin(data), std::end(data), dsd.memory().begin() + 0x6A));
    clear();

    auto& clock = put<sim::DS1994>(0x99ULL, time);
    clock.setClock(0x12345678);
    find();
    EXPECT_EQ(found, clock.rom());
    std::array<uint8_t, devices::RegisterFrame> regs{};
    ASSERT_TRUE(devices::readTimeKeepingReg(d, regs));
    const auto expected = clock.registers();
    EXPECT_TRUE(std::equal(regs.begin() + 12, regs.end(), expected.begin()));
    EXPECT_EQ(regs[15], 0x78);
    const uint8_t touches[] = {0x34, 0x12};
    ASSERT_TRUE(devices::writePage(d, 0x12, 0x02, touches));
    EXPECT_EQ(clock.registers()[0x12], 0x34);
    EXPECT_EQ(clock.registers()[0x13], 0x12);
    clear();

    auto& rtc = put<sim::DS1904>(0x55ULL, time);
    find();
    EXPECT_EQ(found, rtc.rom());
    const uint8_t image[] = {0x0C, 0x04, 0x03, 0x02, 0x01};
    ASSERT_TRUE(devices::writeDS1904Clock(d, image));
    EXPECT_EQ(rtc.seconds(), 0x01020304u);
    std::array<uint8_t, devices::ClockFrame> clk{};
    ASSERT_TRUE(devices::readDS1904Clock(d, clk));
    EXPECT_TRUE(std::equal(std::begin(image), std::end(image), clk.begin() + 10));
}

// Time that stands still until the test moves it, while the driver's pauses still pass for
// real (the emulator's thread needs them) and its waits on the terminal run their length.
class SteppedClock final : public link::LinkClock {
public:
    Clock::time_point now() const override { return at_; }
    void sleepFor(Clock::duration d) override { ptyClock().sleepFor(d); }
    void skip(Clock::duration d) { at_ += d; }

private:
    Clock::time_point at_ = Clock::now();
};

// The wait before the driver detects the adapter again, on a clock the test moves.
TEST_F(SerialAdapterTest, SilentAdapterFailsOnceThenAtOnceUntilTheNextDetection) {
    SteppedClock clock;
    link::SerialAdapterOptions options = ptyOptions();
    options.clock = &clock;
    link::SerialAdapter driver(ports, options);
    const int32_t h = driver.startSession(EmulatorPort);
    ASSERT_GT(h, 0);
    ASSERT_EQ(driver.setup(h), 1);
    put<sim::DS1990A>(0x3C5AULL);
    ASSERT_EQ(driver.touchReset(h), 1);

    emulator->setSilent(true);
    EXPECT_EQ(driver.touchReset(h), errc::NoAnswer);
    // Out of step now: nothing more goes to the adapter until the wait has passed.
    const auto written = emulator->stats().bytesIn;
    link::SearchState state;
    uint8_t buf[44] = {};
    EXPECT_EQ(driver.block(h, buf, 44), 0);
    EXPECT_EQ(driver.first(h, state), errc::NoAnswer);
    EXPECT_EQ(driver.touchReset(h), errc::NoAnswer);
    EXPECT_EQ(emulator->stats().bytesIn, written) << "no detection within the wait";

    clock.skip(500ms);
    EXPECT_EQ(driver.touchReset(h), errc::NoAnswer);
    EXPECT_GT(emulator->stats().bytesIn, written) << "one detection after the wait";
    EXPECT_EQ(driver.setup(h), 3) << "set-up always detects: no adapter";

    // Back again: the first reset after the wait brings the adapter in step by itself.
    emulator->setSilent(false);
    EXPECT_EQ(driver.touchReset(h), errc::NoAnswer) << "the set-up failed just now";
    clock.skip(500ms);
    EXPECT_EQ(driver.touchReset(h), 1);
    EXPECT_EQ(chipBaud(), 19200);
}

// The hang-up ends every call, not a reply time running out: with reply and detection
// times of an hour, a driver that waited for the vanished adapter would not come back.
TEST_F(SerialAdapterTest, ClosedTerminalEndsInPortLostAtOnce) {
    link::SerialAdapterOptions options = ptyOptions();
    options.replyMargin = std::chrono::hours(1);
    options.detectBudget = std::chrono::hours(1);
    link::SerialAdapter driver(ports, options);
    put<sim::DS1990A>(0x3C5AULL);
    const int32_t h = driver.startSession(EmulatorPort);
    ASSERT_GT(h, 0);
    ASSERT_EQ(driver.setup(h), 1);
    EXPECT_EQ(driver.touchReset(h), 1);
    emulator.reset(); // the terminal goes away under the open session
    link::SearchState state;
    uint8_t buf[10] = {0x33, 0xFF};
    EXPECT_EQ(driver.touchReset(h), errc::PortLost);
    EXPECT_EQ(driver.block(h, buf, 10), errc::PortLost);
    EXPECT_EQ(driver.first(h, state), errc::PortLost);
    EXPECT_EQ(driver.setup(h), errc::PortLost);
    EXPECT_EQ(driver.startSession(EmulatorPort), 0) << "port unavailable";
    driver.endSession(h);
}

TEST_F(SerialAdapterTest, AHangUpWhileWaitingForTheReplyIsALostPort) {
    auto& dsd = put<sim::DS1996>(0x77ULL);
    const int32_t h = readySession();
    ASSERT_EQ(adapter->touchReset(h), 1);
    // Pulled out in the middle of the frame: the driver is waiting for the reply then.
    emulator->unplugAfterHostBytes(20);
    Frame f = frame(dsd.rom(), {0xF0, 0x00, 0x00}, 32);
    EXPECT_EQ(adapter->block(h, f.data(), int16_t(f.size())), errc::PortLost);
    EXPECT_EQ(adapter->linkBaud(h), 0) << "the port is given up";
}

TEST_F(SerialAdapterTest, ThePortComesBackWhenTheAdapterIsPluggedInAgain) {
    TempDir dir;
    const std::string device = dir.file("ttyUSB0").toStdString();
    ASSERT_EQ(symlink(emulator->path().c_str(), device.c_str()), 0);
    link::PortMap map;
    map.setPath(3, device);
    link::SerialAdapter driver(map, ptyOptions());
    put<sim::DS1990A>(0x3C5AULL);
    const int32_t h = driver.startSession(3);
    ASSERT_GT(h, 0);
    ASSERT_EQ(driver.setup(h), 1);
    ASSERT_EQ(driver.touchReset(h), 1);

    // Pulled out: the terminal hangs up and its device node goes away.
    emulator->unplug();
    EXPECT_EQ(driver.touchReset(h), errc::PortLost);
    ASSERT_EQ(unlink(device.c_str()), 0);
    EXPECT_EQ(driver.touchReset(h), errc::PortLost) << "nothing to open";

    // Plugged in again under the same name: the next reset opens it and sets it up.
    sim::Ds2480bEmulator again(line);
    ASSERT_TRUE(again.start());
    ASSERT_EQ(symlink(again.path().c_str(), device.c_str()), 0);
    EXPECT_EQ(driver.touchReset(h), 1);
    EXPECT_EQ(driver.linkBaud(h), 19200);
}

TEST_F(SerialAdapterTest, SessionStartResults) {
    TempDir dir;
    const QString file = dir.write("plain", "not a port");
    link::PortMap map;
    map.setPath(1, "/dev/nonexistent-tty");
    map.setPath(2, file.toStdString());
    map.setPath(3, "/dev/null");
    map.setPath(4, emulator->path());
    link::SerialAdapter lib(map);
    const struct {
        int port;
        int32_t result;
    } cases[] = {
        {0, errc::BadPortNumber}, {17, errc::BadPortNumber}, {1, 0},
        {2, errc::PortNotSerial}, {3, errc::PortNotSerial},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib.startSession(c.port), c.result) << "COM" << c.port;

    const int32_t h = lib.startSession(4);
    ASSERT_GT(h, 0);
    EXPECT_EQ(lib.startSession(4), errc::PortBusy);
    lib.endSession(h);
    const int32_t again = lib.startSession(4);
    EXPECT_GT(again, 0);
    lib.endSession(again);
}

TEST_F(SerialAdapterTest, PermissionDeniedIsItsOwnResult) {
    // The check runs in a child that is no superuser, on a terminal nobody may open.
    const std::string path = emulator->path();
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        link::SerialAdapter lib(ports);
        _exit(lib.startSession(EmulatorPort) == errc::PortAccessDenied ? 0 : 1);
    }
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace kordan::test
