#pragma once

#include <cstdint>

namespace kordan::sim {

// Where the virtual devices take the time from, in microseconds on a steady scale. The clocks
// of the DS1994 and the DS1904 advance with it; tests and the simulator choose the source.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual int64_t nowMicros() const = 0;
};

// Time that moves only when told to: for tests and for emulators that model bus time.
class ManualClock : public TimeSource {
public:
    explicit ManualClock(int64_t startMicros = 0) : now_(startMicros) {}
    int64_t nowMicros() const override { return now_; }
    void set(int64_t micros) { now_ = micros; }
    void advance(int64_t micros) { now_ += micros; }
    void advanceSeconds(double seconds) { now_ += int64_t(seconds * 1e6); }

private:
    int64_t now_;
};

// The machine's steady clock.
class SteadyClock : public TimeSource {
public:
    int64_t nowMicros() const override;
};

// One steady clock for every device that is not given another source.
TimeSource& steadyClock();

// A counter that counts 1/256 s ticks while its oscillator runs, wrapping at `bits` bits.
// The DS1994 clock and interval timer (40 bits) and the DS1904 counter (seconds, the
// fraction kept internally) are made of it.
class TickCounter {
public:
    explicit TickCounter(int bits = 40) : mask_(bits >= 64 ? ~0ull : (1ull << bits) - 1) {}

    uint64_t ticks(int64_t nowMicros) const;
    void setTicks(uint64_t ticks, int64_t nowMicros);
    bool running() const { return running_; }
    void setRunning(bool running, int64_t nowMicros);

private:
    uint64_t mask_;
    uint64_t base_ = 0; // value at markMicros_
    int64_t markMicros_ = 0;
    bool running_ = false;
};

} // namespace kordan::sim
