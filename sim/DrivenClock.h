#pragma once

#include "link/LinkClock.h"
#include "sim/TimeSource.h"

#include <chrono>
#include <cstdint>

namespace kordan::sim {

// Time that moves only when told to, for the serial driver (its deadlines and pauses) and the
// virtual devices at once: a pause of the driver passes at once and moves the devices'
// clocks by as much, and an adapter emulated in the process moves it to when its replies
// arrive. What a test measures on it does not depend on how loaded the machine is.
class DrivenClock final : public link::LinkClock, public TimeSource {
public:
    Clock::time_point now() const override {
        return Clock::time_point(std::chrono::microseconds(micros_));
    }
    void sleepFor(Clock::duration d) override { advance(d); }
    int64_t nowMicros() const override { return micros_; }

    void advance(Clock::duration d) {
        micros_ += std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    }
    // Moves forward to t; an earlier t leaves the clock where it is.
    void advanceTo(int64_t micros) {
        if (micros > micros_)
            micros_ = micros;
    }

private:
    int64_t micros_ = 0;
};

} // namespace kordan::sim
