#pragma once

#include "sim/OneWireLine.h"
#include "sim/ds2480b/Ds2480bChip.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kordan::sim {

// What the emulator carried since the last resetStats(), in the time of a real adapter.
struct Ds2480bStats {
    double modeledMicros = 0;   // host writes, serial characters both ways, 1-Wire activity
    double busMicros = 0;       // 1-Wire activity alone
    uint64_t hostWrites = 0;    // each one costs a host turnaround
    uint64_t bytesIn = 0;       // characters from the host
    uint64_t bytesOut = 0;      // characters to the host
    uint64_t overruns = 0;      // characters lost because the one-byte receive buffer was full
    uint64_t framingErrors = 0; // breaks and rate mismatches that reset the chip
};

// A serial 1-Wire adapter with a DS2480B on a pseudo-terminal: any program opens path() as
// it would the adapter's serial port. A service thread answers the host's bytes and drives
// the line. The host's baud rate is read from the terminal settings, so a host that talks
// at the wrong rate gets what a real adapter would give it (garbage, or a master reset).
// Breaks cannot pass a pseudo-terminal; a host that closes the port powers the adapter
// down, as a real one fed from the modem lines.
//
// Time model: a host write starts one turnaround after the previous exchange ended; its
// characters arrive back to back at the host's rate; the chip starts a character when it has
// arrived and the previous one is done, keeping at most one waiting (more are lost, as on the
// real chip); the 1-Wire side runs at the configured speed; replies go out at the chip's rate.
class Ds2480bEmulator {
public:
    explicit Ds2480bEmulator(OneWireLine& line);
    ~Ds2480bEmulator();
    Ds2480bEmulator(const Ds2480bEmulator&) = delete;
    Ds2480bEmulator& operator=(const Ds2480bEmulator&) = delete;

    // Creates the pseudo-terminal and starts the service thread; false when that failed.
    bool start();
    // The terminal to open, empty before start().
    const std::string& path() const { return path_; }

    // Knobs.
    void setSilent(bool silent);             // answer nothing at all
    void setTurnaroundMicros(double micros); // host latency per write, for the time model
    void setLineLimitBaud(int baud);         // faster characters are lost both ways; 0: none
    void setUnlimitedReceiveBuffer(bool on); // what-if timing without the one-byte buffer

    Ds2480bStats stats() const;
    void resetStats();

    // The line and the chip are the service thread's: hold this lock to change devices on
    // the line or to look at the chip.
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
    const Ds2480bChip& chip() const { return chip_; }
    int hostBaud() const;

private:
    void run();
    void serve(const uint8_t* bytes, size_t n);
    void powerDown();

    Ds2480bChip chip_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int master_ = -1;
    int wake_[2] = {-1, -1};
    std::string path_;

    bool silent_ = false;
    double turnaround_ = 0;
    int lineLimit_ = 0;
    bool unlimitedBuffer_ = false;

    // Model clock, microseconds.
    double origin_ = 0;
    double inEnd_ = 0;     // the last host character has arrived
    double chipFree_ = 0;  // the chip is done with the last character
    double lastStart_ = 0; // the chip took the last accepted character
    double outFree_ = 0;   // the last reply has left
    Ds2480bStats stats_;
};

} // namespace kordan::sim
