#pragma once

#include "link/LinkClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kordan::sim {

// The machine's clock for a driver on the emulator's pseudo-terminal, with the driver's
// pauses made long enough for the emulator's thread to take a byte before the driver changes
// the terminal's baud rate (a terminal has no line that could carry the byte at its rate).
// The emulator's time model does not see these pauses.
class PtyClock final : public link::LinkClock {
public:
    Clock::time_point now() const override { return Clock::now(); }
    void sleepFor(Clock::duration d) override {
        std::this_thread::sleep_for(std::max<Clock::duration>(d, std::chrono::milliseconds(15)));
    }
};

inline PtyClock& ptyClock() {
    static PtyClock clock;
    return clock;
}

} // namespace kordan::sim
