#pragma once

#include <string>

namespace kordan::link {

// Low latency on a serial port while the program holds it. A USB converter hands a short reply
// to the host only when its latency timer runs out (16 ms by default for the common FTDI
// chips), on every round trip. Asked for: ASYNC_LOW_LATENCY through TIOCSSERIAL (which the
// FTDI driver maps to a 1 ms timer) and, where the driver offers it writable, the port's
// latency_timer in sysfs set to 1 ms. Whatever was changed is put back when the object goes.
// Where neither can be set (a pseudo-terminal, a driver without them, no right to write),
// nothing is changed and nothing fails.
class LowLatency {
public:
    // fd: the open port; devicePath: its device file (a link to it is followed); sysRoot: where
    // sysfs is mounted.
    LowLatency(int fd, const std::string& devicePath, const std::string& sysRoot = "/sys");
    ~LowLatency();
    LowLatency(const LowLatency&) = delete;
    LowLatency& operator=(const LowLatency&) = delete;

    bool flagSet() const { return restoreFlag_; }
    bool timerSet() const { return !timerFile_.empty(); }

private:
    int fd_;
    bool restoreFlag_ = false;
    std::string timerFile_; // set when the timer was changed
    std::string oldTimer_;
};

} // namespace kordan::link
