#pragma once

#include <chrono>

namespace kordan::link {

// Where the serial driver takes its time from: deadlines of replies and the short pauses the
// adapter needs. The program runs on the machine's steady clock; tests drive their own, so
// that what they measure does not depend on how loaded the machine is.
class LinkClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~LinkClock() = default;
    virtual Clock::time_point now() const = 0;
    virtual void sleepFor(Clock::duration d) = 0;
};

// The machine's steady clock, shared by every port that is given no other.
LinkClock& systemLinkClock();

} // namespace kordan::link
