#pragma once

#include "link/LinkClock.h"
#include "link/LowLatency.h"
#include "link/SerialLine.h"

#include <memory>
#include <string>
#include <termios.h>

namespace kordan::link {

enum class PortOpenError {
    None,
    NotFound,     // no such device (or nothing behind the device node)
    AccessDenied, // no permission, typically not in the dialout group
    Busy,         // another program holds the port
    NotATerminal, // the path is no serial port
    Settings,     // the line settings could not be applied
    Other,
};

// One serial port in raw mode: 8 data bits, no parity, 1 stop bit, no flow control, no
// echo, and the modem lines left up on close. Every transfer has a deadline on the port's
// clock, so a silent or vanished peer never blocks the caller.
class SerialPort final : public SerialLine {
public:
    static std::unique_ptr<SerialPort> open(const std::string& path, PortOpenError& error,
                                            LinkClock& clock = systemLinkClock());
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool setBaud(int baud) override;
    int baud() const override { return baud_; }
    void sendBreak() override;
    void discardInput() override;
    // A no-op on pseudo-terminals.
    void waitSent() override;
    Io write(std::span<const uint8_t> bytes, Clock::time_point deadline) override;
    Io read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline) override;
    Io transfer(std::span<const uint8_t> out, std::span<uint8_t> in, size_t& got,
                Clock::time_point deadline) override;

    const std::string& path() const { return path_; }

private:
    SerialPort(int fd, std::string path, const termios& saved, LinkClock& clock);
    // Waits for the events: Ok (ready says which came), Timeout, or how the port failed.
    Io waitFor(short events, Clock::time_point deadline, short* ready = nullptr);

    int fd_ = -1;
    std::string path_;
    termios saved_{};
    int baud_ = 9600;
    LinkClock& clock_;
    std::unique_ptr<LowLatency> lowLatency_; // while the port is held
};

} // namespace kordan::link
