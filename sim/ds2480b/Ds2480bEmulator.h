#pragma once

#include "link/Trace.h"
#include "sim/OneWireLine.h"
#include "sim/ds2480b/Ds2480bModel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kordan::sim {

// A serial 1-Wire adapter with a DS2480B on a pseudo-terminal: any program opens path() as
// it would the adapter's serial port. A service thread answers the host's bytes and drives
// the line through the adapter model (Ds2480bModel: its time model, its faults). The host's
// baud rate is read from the terminal settings, so a host that talks at the wrong rate gets
// what a real adapter would give it (garbage, or a master reset). Breaks cannot pass a
// pseudo-terminal; a host that closes the port powers the adapter down, as a real one fed
// from the modem lines.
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

    // The adapter model, for its faults: change it under lock().
    Ds2480bModel& model() { return model_; }
    // The adapter is pulled out: the terminal closes (the host sees a hang-up) and the
    // emulator stops. unplugAfterHostBytes() does it in the middle of a host write.
    void unplug();
    void unplugAfterHostBytes(long bytes);
    // The replies to host write number `writes` from now (0: the next one) leave `delay` late,
    // as from a loaded host or a USB converter's latency spike.
    void delayReplies(long writes, std::chrono::milliseconds delay);
    bool repliesDelayed() const { return delayed_; }
    // Every frame from and to the host goes there, with its time (null: none).
    void setTrace(link::FrameTrace* trace);

    Ds2480bStats stats() const;
    void resetStats();

    // The line and the chip are the service thread's: hold this lock to change devices on
    // the line or to look at the chip.
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
    const Ds2480bChip& chip() const { return model_.chip(); }
    int hostBaud() const;

private:
    void run();
    void serve(const uint8_t* bytes, size_t n);
    void powerDown();

    Ds2480bModel model_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> unplugged_{false};
    int master_ = -1;
    int wake_[2] = {-1, -1};
    std::string path_;
    link::FrameTrace* trace_ = nullptr;
    long delayAtWrite_ = -1;
    std::atomic<bool> delayed_{false};
    std::chrono::milliseconds delay_{0};
};

} // namespace kordan::sim
