// One contract for every adapter backend: the in-process virtual bus, the serial driver over
// the adapter emulator on a pseudo-terminal, and the serial driver over the adapter model in
// the process. The same situation on the reader gives the same results from the seven calls,
// so a test on the virtual bus means the same on the serial path.
#include "devices/DeviceMemory.h"
#include "link/ErrorCodes.h"
#include "link/InProcessAdapterFixture.h"
#include "link/PtyEmulatorFixture.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/DrivenClock.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"
#include "sim/ds2480b/EmulatedAdapter.h"

#include <functional>

namespace kordan::test {
namespace {

using namespace std::chrono_literals;
namespace errc = link::errc;

struct VirtualBusBackend {
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    link::OneWireLibrary& lib() { return bus; }
    void onLine(const std::function<void(sim::VirtualLine&)>& change) { change(line); }
};

// The emulator's thread owns the line: changes go under its lock.
struct PtyBackend {
    sim::VirtualLine line;
    sim::Ds2480bEmulator emulator{line};
    std::unique_ptr<link::SerialAdapter> adapter;
    PtyBackend() {
        EXPECT_TRUE(emulator.start());
        link::PortMap ports;
        ports.setPath(1, emulator.path());
        adapter = std::make_unique<link::SerialAdapter>(ports, ptyOptions());
    }
    link::OneWireLibrary& lib() { return *adapter; }
    void onLine(const std::function<void(sim::VirtualLine&)>& change) {
        auto l = emulator.lock();
        change(line);
    }
};

struct InProcessBackend {
    sim::VirtualLine line;
    sim::DrivenClock clock;
    sim::EmulatedAdapter emulated{line, clock};
    std::unique_ptr<link::SerialAdapter> adapter;
    InProcessBackend() {
        link::PortMap ports;
        ports.setPath(1, "emulated");
        adapter = std::make_unique<link::SerialAdapter>(ports, inProcessOptions(emulated, clock));
    }
    link::OneWireLibrary& lib() { return *adapter; }
    void onLine(const std::function<void(sim::VirtualLine&)>& change) { change(line); }
};

template <class Backend> class LibraryContract : public ::testing::Test {
protected:
    void SetUp() override {
        handle = lib().startSession(1);
        ASSERT_GT(handle, 0);
        ASSERT_EQ(lib().setup(handle), 1);
    }
    link::OneWireLibrary& lib() { return backend.lib(); }
    template <class T, class... Args> T& put(Args&&... args) {
        T* device = nullptr;
        backend.onLine([&](sim::VirtualLine& l) { device = &l.emplace<T>(args...); });
        return *device;
    }
    void onLine(const std::function<void(sim::VirtualLine&)>& change) { backend.onLine(change); }
    int first(link::SearchState& state) { return lib().first(handle, state); }
    devices::Device device(const sim::RomBytes& rom) { return {lib(), handle, rom}; }

    Backend backend;
    int32_t handle = 0;
};

using Backends = ::testing::Types<VirtualBusBackend, PtyBackend, InProcessBackend>;
class BackendNames {
public:
    template <class T> static std::string GetName(int) {
        if (std::is_same_v<T, VirtualBusBackend>)
            return "VirtualBus";
        if (std::is_same_v<T, PtyBackend>)
            return "SerialOverPty";
        return "SerialInProcess";
    }
};
TYPED_TEST_SUITE(LibraryContract, Backends, BackendNames);

TYPED_TEST(LibraryContract, ResetAndSetupTellPresenceAlarmAndShort) {
    auto& lib = this->lib();
    const int32_t h = this->handle;
    EXPECT_EQ(lib.touchReset(h), 0) << "empty reader";
    this->template put<sim::DS1990A>(0x5A3CULL);
    EXPECT_EQ(lib.touchReset(h), 1);
    this->onLine([](sim::VirtualLine& l) { l.setAlarm(true); });
    EXPECT_EQ(lib.touchReset(h), 2);
    this->onLine([](sim::VirtualLine& l) {
        l.setAlarm(false);
        l.setShorted(true);
    });
    EXPECT_EQ(lib.touchReset(h), 3);
    EXPECT_EQ(lib.setup(h), 2) << "set up, but the line is shorted";
    this->onLine([](sim::VirtualLine& l) { l.setShorted(false); });
    EXPECT_EQ(lib.setup(h), 1);
    EXPECT_EQ(lib.touchReset(h), 1);
    EXPECT_EQ(lib.touchReset(h + 100), errc::BadHandle);
}

TYPED_TEST(LibraryContract, SearchVerdicts) {
    link::SearchState state;
    std::array<int16_t, 8> rom{};
    EXPECT_EQ(this->first(state), 0) << "empty reader";
    EXPECT_EQ(this->lib().readRom(this->handle, state, rom), errc::NoDeviceFound);

    this->onLine([](sim::VirtualLine& l) { l.setShorted(true); });
    EXPECT_EQ(this->first(state), errc::LineShorted);
    this->onLine([](sim::VirtualLine& l) { l.setShorted(false); });

    // A ROM whose CRC is wrong is handed over as read: the caller checks it.
    const sim::RomBytes bad{0x01, 1, 2, 3, 4, 5, 6, 0x00};
    auto& mark = this->template put<sim::DS1990A>(bad);
    ASSERT_EQ(this->first(state), 1);
    ASSERT_EQ(this->lib().readRom(this->handle, state, rom), 1);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(rom[i], bad[i]) << i;
    EXPECT_TRUE(state.lastDevice);

    // Lifted after the Search ROM command: nobody answers the first bit, as an empty reader.
    // Lifted after a few bits: the search failed.
    this->onLine([](sim::VirtualLine& l) { l.liftAfterBytes(1); });
    EXPECT_EQ(this->first(state), 0);
    EXPECT_EQ(this->lib().readRom(this->handle, state, rom), errc::NoDeviceFound);
    this->onLine([](sim::VirtualLine& l) {
        l.putBack();
        l.liftAfterBytes(2);
    });
    EXPECT_EQ(this->first(state), errc::SearchFailed);
    EXPECT_EQ(this->lib().readRom(this->handle, state, rom), errc::NoDeviceFound);
    this->onLine([&](sim::VirtualLine& l) { l.take(mark); });

    // Three devices: the first search takes the 0 branch at every conflict.
    this->template put<sim::DS1996>(0x1A2B3CULL);
    this->template put<sim::DS1994>(0xFBC52BULL);
    this->template put<sim::DS1904>(0xFBC52BULL);
    ASSERT_EQ(this->first(state), 1);
    ASSERT_EQ(this->lib().readRom(this->handle, state, rom), 1);
    const std::array<int16_t, 8> ds1994{0x04, 0x2B, 0xC5, 0xFB, 0x00, 0x00, 0x00, 0xAF};
    EXPECT_EQ(rom, ds1994);
    EXPECT_EQ(state.lastDiscrepancy, 6);
    EXPECT_FALSE(state.lastDevice);
}

TYPED_TEST(LibraryContract, BlocksReadAndWriteEveryDeviceKind) {
    sim::ManualClock time(0);
    // ROM bytes 0xE3 go doubled on the serial path.
    auto& dsd = this->template put<sim::DS1996>(0xE3E3E3ULL);
    for (int i = 0; i < 32; ++i)
        dsd.page(7)[size_t(i)] = uint8_t(0xE3 - i);
    std::array<uint8_t, devices::ReadMemoryFrame> page{};
    ASSERT_TRUE(devices::readPage(this->device(dsd.rom()), 0xE0, 0x00, page));
    EXPECT_TRUE(std::equal(page.begin() + 12, page.end(), dsd.page(7).begin()));
    const uint8_t data[] = {0xE3, 0x00, 0xE3, 0xE3, 0xFF, 0x5A};
    ASSERT_TRUE(devices::writePage(this->device(dsd.rom()), 0x6A, 0x00, data));
    EXPECT_TRUE(std::equal(std::begin(data), std::end(data), dsd.memory().begin() + 0x6A));

    auto& clock = this->template put<sim::DS1994>(0x99ULL, time);
    clock.setClock(0x12345678);
    std::array<uint8_t, devices::RegisterFrame> regs{};
    ASSERT_TRUE(devices::readTimeKeepingReg(this->device(clock.rom()), regs));
    EXPECT_EQ(regs[15], 0x78);

    auto& rtc = this->template put<sim::DS1904>(0x55ULL, time);
    const uint8_t image[] = {0x0C, 0x04, 0x03, 0x02, 0x01};
    ASSERT_TRUE(devices::writeDS1904Clock(this->device(rtc.rom()), image));
    EXPECT_EQ(rtc.seconds(), 0x01020304u);

    // With nothing on the reader every byte comes back as sent.
    this->onLine([](sim::VirtualLine& l) { l.takeAll(); });
    std::vector<uint8_t> raw(44);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = i % 3 == 0 ? 0xE3 : uint8_t(i * 37);
    const auto sent = raw;
    this->lib().touchReset(this->handle);
    EXPECT_EQ(this->lib().block(this->handle, raw.data(), int16_t(raw.size())), 44);
    EXPECT_EQ(raw, sent);
    EXPECT_EQ(this->lib().block(this->handle + 100, raw.data(), 44), errc::BadHandle);
}

} // namespace
} // namespace kordan::test
