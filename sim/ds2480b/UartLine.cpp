/*
 * Models a serial line as a function of time and reads it the way a receiver at any rate would.
 * level() gives the line's state at a moment from the bytes and the sender's bit time. receive()
 * walks that waveform: it hunts a falling edge, samples each bit at its middle and checks the stop
 * bit. A cursor kept between calls makes successive receive calls return successive characters.
 * transcode builds one line and drains it.
 */
#include "sim/ds2480b/UartLine.h"

#include <cmath>

namespace kordan::sim {

UartLine::UartLine(std::span<const uint8_t> bytes, int baud, int stopBits)
    : bytes_(bytes.begin(), bytes.end()), bitMicros_(1e6 / baud), bitsPerChar_(9 + stopBits) {}

double UartLine::durationMicros() const {
    return double(bytes_.size()) * bitsPerChar_ * bitMicros_;
}

bool UartLine::level(double micros) const {
    if (micros < 0 || micros >= durationMicros())
        return true; // idle
    // Example at 9600 baud: 1500 µs is bit 14, which is character 1 at position 4, so data bit 3.
    const auto bit = size_t(micros / bitMicros_);
    const size_t ch = bit / size_t(bitsPerChar_);
    const size_t pos = bit % size_t(bitsPerChar_);
    if (pos == 0)
        return false; // start bit
    if (pos <= 8)
        return ((bytes_[ch] >> (pos - 1)) & 1) != 0;
    return true; // stop bits
}

std::optional<UartLine::Character> UartLine::receive(int baud) {
    const double rxBit = 1e6 / baud;
    // Level changes happen only at the sender's bit boundaries.
    auto k = long(std::ceil(cursor_ / bitMicros_ - 1e-9));
    const auto bits = long(bytes_.size()) * bitsPerChar_;
    for (; k < bits; ++k) {
        const double edge = double(k) * bitMicros_;
        // A falling edge at boundary k means the line is high half a sender bit before it and low
        // half a bit after.
        if (!(level(edge - bitMicros_ / 2) && !level(edge + bitMicros_ / 2)))
            continue; // no falling edge here
        // The start bit is confirmed at its middle using the receiver's own bit time; if the line
        // is high there, the search goes on past this edge.
        if (level(edge + rxBit / 2)) {
            cursor_ = edge + rxBit / 2; // a glitch, not a start bit
            continue;
        }
        Character c;
        for (int i = 0; i < 8; ++i)
            if (level(edge + (i + 1.5) * rxBit))
                c.value |= uint8_t(1u << i);
        // The stop bit is sampled 9.5 receiver bits after the edge, and the cursor stays there, so
        // the next search can find an edge that starts right after it.
        c.framingError = !level(edge + 9.5 * rxBit);
        c.endMicros = edge + 10 * rxBit;
        cursor_ = edge + 9.5 * rxBit;
        return c;
    }
    // With no edge left, the cursor jumps to the end, so later calls return nothing at once.
    cursor_ = durationMicros();
    return std::nullopt;
}

std::vector<uint8_t> transcode(std::span<const uint8_t> bytes, int txBaud, int rxBaud) {
    if (txBaud == rxBaud)
        return {bytes.begin(), bytes.end()};
    std::vector<uint8_t> out;
    UartLine line(bytes, txBaud);
    while (auto c = line.receive(rxBaud))
        if (!c->framingError)
            out.push_back(c->value);
    return out;
}

} // namespace kordan::sim
