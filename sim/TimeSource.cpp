/*
 * Supplies the machine's steady time and a counter that turns elapsed microseconds into 1/256 s
 * ticks from a base value and a mark.
 */
#include "sim/TimeSource.h"

#include <chrono>

namespace kordan::sim {

int64_t SteadyClock::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeSource& steadyClock() {
    static SteadyClock clock;
    return clock;
}

uint64_t TickCounter::ticks(int64_t nowMicros) const {
    if (!running_ || nowMicros <= markMicros_)
        return base_;
    // 256 ticks a second; whole ticks elapsed since the mark, so no drift accumulates.
    auto elapsed = uint64_t(nowMicros - markMicros_);
    // E.g. 1,500,000 µs elapsed gives 1 × 256 + 500,000 × 256 / 1,000,000 = 384 ticks.
    uint64_t whole = elapsed / 1000000u * 256u + elapsed % 1000000u * 256u / 1000000u;
    return (base_ + whole) & mask_;
}

void TickCounter::setTicks(uint64_t ticks, int64_t nowMicros) {
    base_ = ticks & mask_;
    markMicros_ = nowMicros;
}

void TickCounter::setRunning(bool running, int64_t nowMicros) {
    if (running == running_)
        return;
    // Folding elapsed ticks into the base first makes stopping freeze the count and starting
    // resume from it.
    base_ = ticks(nowMicros);
    markMicros_ = nowMicros;
    running_ = running;
}

} // namespace kordan::sim
