#pragma once

#include "link/PortMap.h"
#include "link/SerialAdapter.h"
#include "sim/DrivenClock.h"
#include "sim/VirtualLine.h"
#include "sim/ds2480b/EmulatedAdapter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace kordan::test {

// The serial driver's options for the adapter model in this process: its clock is the driven
// one, and the port named "emulated" opens the model.
inline link::SerialAdapterOptions inProcessOptions(sim::EmulatedAdapter& emulated,
                                                   sim::DrivenClock& clock) {
    link::SerialAdapterOptions options;
    options.clock = &clock;
    options.open = [&emulated](const std::string& path, link::PortOpenError& error) {
        return emulated.open(path, error);
    };
    return options;
}

// The serial driver against the DS2480B adapter model in the same process, on a driven
// clock: what a test measures in time is the time a real adapter would take, on any machine.
class InProcessAdapterTest : public ::testing::Test {
protected:
    static constexpr int Port = 1;

    InProcessAdapterTest() : emulated(line, clock) {
        ports.setPath(Port, "emulated");
        options = inProcessOptions(emulated, clock);
        adapter = std::make_unique<link::SerialAdapter>(ports, options);
    }

    // A session on the adapter, set up; fails the test otherwise.
    int32_t readySession() {
        const int32_t h = adapter->startSession(Port);
        EXPECT_GT(h, 0);
        EXPECT_EQ(adapter->setup(h), 1);
        return h;
    }

    // How long the call took on the driven clock.
    template <class Call> std::chrono::microseconds timed(Call call) {
        const int64_t t0 = clock.nowMicros();
        call();
        return std::chrono::microseconds(clock.nowMicros() - t0);
    }

    // Bytes the host has sent the adapter so far.
    uint64_t sent() const { return emulated.model().stats().bytesIn; }

    sim::VirtualLine line;
    sim::DrivenClock clock;
    sim::EmulatedAdapter emulated;
    link::PortMap ports;
    link::SerialAdapterOptions options;
    std::unique_ptr<link::SerialAdapter> adapter;
};

} // namespace kordan::test
