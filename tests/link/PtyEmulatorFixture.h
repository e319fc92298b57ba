#pragma once

#include "link/PortMap.h"
#include "link/SerialAdapter.h"
#include "link/SerialPort.h"
#include "sim/VirtualLine.h"
#include "sim/ds2480b/Ds2480bEmulator.h"
#include "sim/ds2480b/PtyClock.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace kordan::test {

// The port number the tests give the emulator's terminal.
constexpr int EmulatorPort = 5;

using sim::PtyClock;
using sim::ptyClock;

// Driver options for the emulator on a pseudo-terminal: a loaded machine must pass neither
// for a silent adapter nor for one that refuses the faster rate.
inline link::SerialAdapterOptions ptyOptions() {
    link::SerialAdapterOptions options;
    options.replyMargin = std::chrono::milliseconds(250);
    options.detectBudget = std::chrono::milliseconds(1500);
    options.clock = &ptyClock();
    return options;
}

// A virtual line with the DS2480B emulator in front of it, and our driver mapped to it.
class PtyEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        emulator = std::make_unique<sim::Ds2480bEmulator>(line);
        ASSERT_TRUE(emulator->start());
        ports.setPath(EmulatorPort, emulator->path());
        adapter = std::make_unique<link::SerialAdapter>(ports, ptyOptions());
    }

    // A session on the emulator, set up; fails the test otherwise.
    int32_t readySession() {
        const int32_t h = adapter->startSession(EmulatorPort);
        EXPECT_GT(h, 0);
        EXPECT_EQ(adapter->setup(h), 1);
        return h;
    }

    // The chip belongs to the emulator's thread: look at it under its lock.
    int chipBaud() const {
        auto l = emulator->lock();
        return emulator->chip().baud();
    }
    bool chipCalibrated() const {
        auto l = emulator->lock();
        return emulator->chip().calibrated();
    }

    template <class T, class... Args> T& put(Args&&... args) {
        auto l = emulator->lock();
        return line.emplace<T>(std::forward<Args>(args)...);
    }

    sim::VirtualLine line;
    std::unique_ptr<sim::Ds2480bEmulator> emulator;
    link::PortMap ports;
    std::unique_ptr<link::SerialAdapter> adapter;
};

// Waits up to `limit` for the condition; returns whether it came true.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A plain client of the emulator's terminal that writes and reads raw bytes.
class RawClient {
public:
    explicit RawClient(const sim::Ds2480bEmulator& emulator, int baud = 9600)
        : emulator_(emulator) {
        link::PortOpenError error{};
        port_ = link::SerialPort::open(emulator.path(), error);
        if (port_)
            port_->setBaud(baud);
    }
    bool open() const { return port_ != nullptr; }
    link::SerialPort& port() { return *port_; }

    // Writes the bytes in one write and collects what comes back within the time given.
    // Without replies to wait for, it waits until the adapter has taken the bytes.
    std::vector<uint8_t> exchange(const std::vector<uint8_t>& out, size_t expect,
                                  std::chrono::milliseconds wait = std::chrono::milliseconds(300)) {
        port_->discardInput();
        const auto taken = emulator_.stats().bytesIn + out.size();
        const auto deadline = link::SerialPort::Clock::now() + wait;
        port_->write(out, deadline);
        std::vector<uint8_t> in(expect);
        size_t got = 0;
        if (expect > 0)
            port_->read(in, got, deadline);
        else
            eventually([&] { return emulator_.stats().bytesIn >= taken; });
        in.resize(got);
        return in;
    }

private:
    const sim::Ds2480bEmulator& emulator_;
    std::unique_ptr<link::SerialPort> port_;
};

} // namespace kordan::test
