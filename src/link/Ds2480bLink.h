#pragma once

#include "link/SerialPort.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace kordan::link {

// The DS2480B serial line driver's protocol over one serial port, at standard 1-Wire speed.
// Between calls the chip is always left in command mode. A reply that does not come in time
// or makes no sense marks the link out of step; detect() brings it back.
class Ds2480bLink {
public:
    enum class Status {
        Ok,
        Silent,    // nothing or too little came back in time
        Wrong,     // the adapter answered, but not as a DS2480B does
        Lost,      // the port went away
        PortError, // reading or writing the port failed
    };

    Ds2480bLink(std::unique_ptr<SerialPort> port, int baud, std::chrono::milliseconds margin);

    // Master reset, timing calibration at 9600 baud, configuration check, then the link
    // rate (falls back to 9600 when the adapter does not take the faster one).
    Status detect();
    // A 1-Wire reset; reply is the adapter's reset response byte.
    Status reset(uint8_t& reply);
    // A reset and, when a device answered it, one search pass with the accelerator taking
    // the 0 branch at every conflict: the first device. answer holds the 16 packed bytes
    // that came back.
    Status searchFirst(uint8_t& resetReply, std::array<uint8_t, 16>& answer);
    // Data bytes sent and replaced by what the bus returned; got counts the replies.
    Status exchange(uint8_t* bytes, size_t length, size_t& got);

    bool inStep() const { return inStep_; }
    int baud() const { return port_->baud(); }

private:
    Status masterResetAndConfigure();
    bool switchBaud(int baud);
    // One write, then one read of exactly replies.size() bytes. busMicros is the 1-Wire time
    // the adapter needs for it, used for the deadline.
    Status transact(const std::vector<uint8_t>& out, std::span<uint8_t> replies, size_t& got,
                    double busMicros);

    std::unique_ptr<SerialPort> port_;
    int wantedBaud_;
    std::chrono::milliseconds margin_;
    bool inStep_ = false;
};

} // namespace kordan::link
