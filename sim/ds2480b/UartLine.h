#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kordan::sim {

// Characters sent back to back on a serial line (start bit, 8 data bits least significant
// first, stop bits), as a receiver set to some baud rate samples them. When both ends use
// the same rate the receiver gets the bytes sent; when they differ it gets garbage or
// framing errors, the way a real UART would.
class UartLine {
public:
    UartLine(std::span<const uint8_t> bytes, int baud, int stopBits = 1);

    struct Character {
        bool framingError = false; // the stop bit read low, as during a break
        uint8_t value = 0;
        double endMicros = 0; // when the receiver had the whole character
    };
    // The next character a receiver at `baud` finds from its current position on.
    std::optional<Character> receive(int baud);

    double durationMicros() const;
    bool level(double micros) const;

private:
    std::vector<uint8_t> bytes_;
    double bitMicros_;
    int bitsPerChar_;
    double cursor_ = 0;
};

// What a receiver at rxBaud makes of bytes sent at txBaud; characters with framing errors
// are dropped (a host port set to ignore them).
std::vector<uint8_t> transcode(std::span<const uint8_t> bytes, int txBaud, int rxBaud);

} // namespace kordan::sim
