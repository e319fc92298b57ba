/*
 * Simulates the clock device's commands. command chooses Read or Write Clock and fills a five-byte
 * snapshot; sent and received then move through it byte by byte, and functionReset commits any
 * buffered counter bytes. Seconds are the tick count shifted right by 8, read and set against the
 * injected TimeSource. The counter runs only while the OSC bits are set.
 */
#include "sim/DS1904.h"

#include <cstddef>

namespace kordan::sim {

DS1904::DS1904(uint64_t serial, TimeSource& time) : DS1904(makeRom(Family, serial), time) {}

DS1904::DS1904(const RomBytes& rom, TimeSource& time) : VirtualDevice(rom), time_(&time) {}

// Example: 0xA8 keeps 0xA0 and adds Osc, giving 0xAC and a running counter. 0xA4 has bit 3 clear,
// so it gives 0xA0 and stops the counter.
void DS1904::setControl(uint8_t value) {
    // Both OSC bits follow bit 3; bits 1-0 always read 0.
    uint8_t osc = (value & 0x08) != 0 ? Osc : 0;
    control_ = uint8_t((value & 0xF0) | osc);
    counter_.setRunning(osc != 0, time_->nowMicros());
}

uint32_t DS1904::seconds() const {
    return uint32_t(counter_.ticks(time_->nowMicros()) >> 8);
}

void DS1904::setSeconds(uint32_t seconds) {
    counter_.setTicks(uint64_t(seconds) << 8, time_->nowMicros());
}

VirtualDevice::Io DS1904::command(uint8_t command) {
    index_ = 0;
    if (command == 0x66) {
        uint32_t s = seconds();
        buffer_ = {control_, uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
        step_ = Step::Reading;
        return send(buffer_[0]);
    }
    if (command == 0x99) {
        uint32_t s = seconds();
        buffer_ = {control_, uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
        step_ = Step::WriteControl;
        return receive();
    }
    // Any other command clears the step and releases the line.
    step_ = Step::None;
    return release();
}

VirtualDevice::Io DS1904::sent() {
    if (step_ != Step::Reading)
        return release();
    // After the fifth byte the index wraps to 0, so the sixth read returns the control byte again.
    index_ = (index_ + 1) % 5; // the snapshot repeats for as long as the master reads
    return send(buffer_[std::size_t(index_)]);
}

VirtualDevice::Io DS1904::received(uint8_t byte) {
    if (step_ == Step::WriteControl) {
        setControl(byte);
        step_ = Step::WriteCounter;
        index_ = 0;
        return receive();
    }
    if (step_ == Step::WriteCounter) {
        if (index_ < 4)
            buffer_[std::size_t(1 + index_)] = byte;
        ++index_; // bytes past the fourth are not taken
        return receive();
    }
    return release();
}

void DS1904::functionReset(int, uint8_t) {
    // index_ > 0 means at least one counter byte arrived. With fewer than four, the snapshot's old
    // bytes fill the rest: one written byte replaces only the low byte of the seconds.
    if (step_ == Step::WriteCounter && index_ > 0) {
        uint32_t s = uint32_t(buffer_[1]) | uint32_t(buffer_[2]) << 8 | uint32_t(buffer_[3]) << 16 |
                     uint32_t(buffer_[4]) << 24;
        setSeconds(s);
    }
    step_ = Step::None;
}

} // namespace kordan::sim
