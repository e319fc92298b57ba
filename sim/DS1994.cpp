/*
 * Models the timekeeping register page that follows 512 bytes of plain memory. The clock and
 * interval timer live in two tick counters, while status, control, cycle counter and alarm bytes
 * sit in regs_; registerValue splices them into one page view. beginRead freezes both counters so
 * a Read Memory sees one instant. Writes arrive through writeExtra after a protection check, and
 * every control change ends in updateRunning so the counters follow the OSC, AUTO and STOP bits.
 */
#include "sim/DS1994.h"

namespace kordan::sim {

namespace {
constexpr int Status = 0x00;
constexpr int Control = 0x01;
constexpr int Rtc = 0x02;      // 5 bytes
constexpr int Interval = 0x07; // 5 bytes
constexpr int Cycle = 0x0C;    // 4 bytes
constexpr int RtcAlarm = 0x10;
constexpr int IntervalAlarm = 0x15;
constexpr int CycleAlarm = 0x1A;
constexpr uint8_t Flags = 0x07;

// Replaces byte k (0 = least significant) of value; e.g. withByte(0x1122334455, 1, 0xAB) gives
// 0x112233AB55. Used to build and patch the 5-byte counters one byte at a time.
uint64_t withByte(uint64_t value, int k, uint8_t byte) {
    value &= ~(0xFFull << (8 * k));
    return value | (uint64_t(byte) << (8 * k));
}
} // namespace

DS1994::DS1994(uint64_t serial, TimeSource& time) : DS1994(makeRom(Family, serial), time) {}

// The 512 bytes of plain memory end exactly at RegisterBase, so every address from 0x200 on falls
// to readExtra and writeExtra.
DS1994::DS1994(const RomBytes& rom, TimeSource& time) : MemoryDevice(rom, 512), time_(&time) {}

uint8_t DS1994::registerValue(int offset, uint64_t rtcTicks, uint64_t intervalTicks) const {
    // Counter bytes come from the given tick values, little-endian: offset 0x04 is byte 2 of the
    // clock, rtcTicks >> 16, and the regs_ bytes at those offsets are not consulted.
    if (offset >= Rtc && offset < Rtc + 5)
        return uint8_t(rtcTicks >> (8 * (offset - Rtc)));
    if (offset >= Interval && offset < Interval + 5)
        return uint8_t(intervalTicks >> (8 * (offset - Interval)));
    return regs_[size_t(offset)];
}

std::array<uint8_t, DS1994::RegisterCount> DS1994::registers() const {
    int64_t now = time_->nowMicros();
    std::array<uint8_t, RegisterCount> out{};
    for (int i = 0; i < RegisterCount; ++i)
        out[size_t(i)] = registerValue(i, rtc_.ticks(now), interval_.ticks(now));
    return out;
}

void DS1994::setRegisters(std::span<const uint8_t, RegisterCount> bytes) {
    int64_t now = time_->nowMicros();
    // All 30 bytes go into regs_ unchecked; the counter positions are then rebuilt into the two
    // tick counters, which count on from now.
    std::copy(bytes.begin(), bytes.end(), regs_.begin());
    uint64_t rtc = 0;
    uint64_t interval = 0;
    for (int k = 0; k < 5; ++k) {
        rtc = withByte(rtc, k, bytes[size_t(Rtc + k)]);
        interval = withByte(interval, k, bytes[size_t(Interval + k)]);
    }
    rtc_.setTicks(rtc, now);
    interval_.setTicks(interval, now);
    updateRunning();
}

uint32_t DS1994::clockSeconds() const {
    return uint32_t(rtc_.ticks(time_->nowMicros()) >> 8);
}

void DS1994::setClock(uint32_t seconds, bool running) {
    int64_t now = time_->nowMicros();
    rtc_.setTicks(uint64_t(seconds) << 8, now);
    regs_[Control] = uint8_t(running ? regs_[Control] | Osc : regs_[Control] & ~Osc);
    updateRunning();
}

void DS1994::updateRunning() {
    int64_t now = time_->nowMicros();
    uint8_t c = regs_[Control];
    bool osc = (c & Osc) != 0;
    rtc_.setRunning(osc, now);
    // Automatic mode counts while the line is idle high; on the reader that is always.
    interval_.setRunning(osc && ((c & Auto) != 0 || (c & Stop) == 0), now);
}

void DS1994::beginRead() {
    int64_t now = time_->nowMicros();
    // Both counters are taken at one instant; readExtra answers from these until the next Read
    // Memory starts.
    rtcSnapshot_ = rtc_.ticks(now);
    intervalSnapshot_ = interval_.ticks(now);
}

bool DS1994::readExtra(uint16_t address, uint8_t& value) {
    int offset = address - RegisterBase;
    if (offset < 0 || offset >= RegisterCount)
        return false;
    value = registerValue(offset, rtcSnapshot_, intervalSnapshot_);
    if (offset == Status)
        regs_[Status] &= uint8_t(~Flags); // reading the status acknowledges the alarms
    return true;
}

bool DS1994::isProtected(int offset) const {
    uint8_t c = regs_[Control];
    if ((offset >= Rtc && offset < Rtc + 5) || (offset >= RtcAlarm && offset < RtcAlarm + 5))
        return (c & WPR) != 0;
    if ((offset >= Interval && offset < Interval + 5) ||
        (offset >= IntervalAlarm && offset < IntervalAlarm + 5))
        return (c & WPI) != 0;
    if ((offset >= Cycle && offset < Cycle + 4) ||
        (offset >= CycleAlarm && offset < CycleAlarm + 4))
        return (c & WPC) != 0;
    return false;
}

void DS1994::writeControl(uint8_t value) {
    uint8_t old = regs_[Control];
    uint8_t next = value;
    if ((old & (WPR | WPI | WPC)) != 0) {
        // Write protection in force: WP bits and RO stay, OSC can only be set.
        next = uint8_t((old & (WPR | WPI | WPC | RO)) | (value & ~(WPR | WPI | WPC | RO)));
        next |= old & Osc;
        // With WPI set, Auto keeps its old value and Stop ends up cleared whatever was written;
        // with WPC set, Dsel keeps its old value.
        if ((old & WPI) != 0)
            next = uint8_t((next & ~(Auto | Stop)) | (old & Auto));
        if ((old & WPC) != 0)
            next = uint8_t((next & ~Dsel) | (old & Dsel));
    } else if ((value & WPI) != 0) {
        next &= uint8_t(~Stop); // protecting the interval timer starts it
    }
    regs_[Control] = next;
    updateRunning();
}

void DS1994::writeExtra(uint16_t address, uint8_t value) {
    int offset = address - RegisterBase;
    if (offset < 0 || offset >= RegisterCount || isProtected(offset))
        return;
    int64_t now = time_->nowMicros();
    if (offset == Status)
        regs_[Status] = uint8_t((regs_[Status] & Flags) | (value & ~Flags));
    else if (offset == Control)
        writeControl(value);
    else if (offset >= Rtc && offset < Rtc + 5)
        rtc_.setTicks(withByte(rtc_.ticks(now), offset - Rtc, value), now);
    else if (offset >= Interval && offset < Interval + 5)
        interval_.setTicks(withByte(interval_.ticks(now), offset - Interval, value), now);
    else
        regs_[size_t(offset)] = value;
}

bool DS1994::alarming() const {
    // A raised flag whose interrupt is enabled (enable bits 3-5 are active low).
    uint8_t s = regs_[Status];
    // E.g. status 0x01 (flag 0 raised, enable bit 3 low) alarms; 0x09 does not, since bit 3
    // shifted down masks flag 0 off.
    return ((s & Flags) & ~(s >> 3) & Flags) != 0;
}

} // namespace kordan::sim
