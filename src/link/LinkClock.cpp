/*
 * Supplies the machine's LinkClock, whose now and sleepFor go straight to the steady clock and the
 * calling thread's sleep.
 */
#include "link/LinkClock.h"

#include <thread>

namespace kordan::link {

namespace {

class SystemClock final : public LinkClock {
public:
    Clock::time_point now() const override { return Clock::now(); }
    void sleepFor(Clock::duration d) override { std::this_thread::sleep_for(d); }
};

} // namespace

LinkClock& systemLinkClock() {
    static SystemClock clock;
    return clock;
}

} // namespace kordan::link
