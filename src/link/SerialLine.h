#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kordan::link {

// What the adapter driver needs of a serial port: raw bytes both ways with deadlines, the
// baud rate, a break. A port device (SerialPort) is one; tests put an adapter emulator in
// the same process behind it, and a trace can sit in between.
class SerialLine {
public:
    using Clock = std::chrono::steady_clock;
    enum class Io {
        Ok,
        Timeout,
        HungUp, // the other end went away: adapter unplugged, pseudo-terminal closed
        Failed, // any other error of the port
    };

    virtual ~SerialLine() = default;

    // 4800, 9600, 19200, 57600 or 115200. Pending input is discarded.
    virtual bool setBaud(int baud) = 0;
    virtual int baud() const = 0;
    // Holds the line low for about two milliseconds.
    virtual void sendBreak() = 0;
    virtual void discardInput() = 0;
    // Waits until the output has left the port.
    virtual void waitSent() = 0;
    virtual Io write(std::span<const uint8_t> bytes, Clock::time_point deadline) = 0;
    // Reads until out is full or the deadline passes; got tells how many bytes came.
    virtual Io read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline) = 0;
    // Writes out and reads in full; a port reads while it writes, so that a long stream's
    // replies never pile up in the port's buffers. Lines that take any write at once need
    // nothing more than a write and a read.
    virtual Io transfer(std::span<const uint8_t> out, std::span<uint8_t> in, size_t& got,
                        Clock::time_point deadline) {
        got = 0;
        const Io io = write(out, deadline);
        return io == Io::Ok ? read(in, got, deadline) : io;
    }
};

} // namespace kordan::link
