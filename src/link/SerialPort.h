#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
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
// echo, and the modem lines left up on close. Every transfer has a deadline, so a silent
// or vanished peer never blocks the caller.
class SerialPort {
public:
    using Clock = std::chrono::steady_clock;
    enum class Io {
        Ok,
        Timeout,
        HungUp, // the other end went away: adapter unplugged, pseudo-terminal closed
        Failed, // any other error of the port
    };

    static std::unique_ptr<SerialPort> open(const std::string& path, PortOpenError& error);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // 4800, 9600, 19200, 57600 or 115200. Pending input is discarded.
    bool setBaud(int baud);
    int baud() const { return baud_; }

    // Holds the line low for about two milliseconds.
    void sendBreak();
    void discardInput();
    // Waits until the output has left the port (a no-op on pseudo-terminals).
    void waitSent();

    Io write(std::span<const uint8_t> bytes, Clock::time_point deadline);
    // Reads until out is full or the deadline passes; got tells how many bytes came.
    Io read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline);

    const std::string& path() const { return path_; }

private:
    SerialPort(int fd, std::string path, const termios& saved);
    // Waits for the events: Ok, Timeout, or how the port failed.
    Io waitFor(short events, Clock::time_point deadline);

    int fd_ = -1;
    std::string path_;
    termios saved_{};
    int baud_ = 9600;
};

} // namespace kordan::link
