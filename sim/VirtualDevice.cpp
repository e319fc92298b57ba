/*
 * Runs a 1-Wire slave one time slot at a time. The line calls drive() to learn what the device
 * puts on a slot, then sample() with the level the slot had, and reset() returns the device to
 * waiting for a ROM command byte. A state machine steps through Read ROM, Match ROM or Search ROM
 * bit by bit, and on selection hands whole bytes to virtual hooks that derived devices override.
 * The bit and byte counters are shared by all states, so each change of state clears them.
 */
#include "sim/VirtualDevice.h"

#include "link/Crc8.h"

#include <span>

namespace kordan::sim {

// Bytes 1 to 6 take the serial least significant byte first, so bits above 48 are dropped; byte 7
// is the CRC-8 of bytes 0 to 6.
RomBytes makeRom(uint8_t family, uint64_t serial) {
    RomBytes rom{};
    rom[0] = family;
    for (int i = 0; i < 6; ++i)
        rom[1 + i] = uint8_t(serial >> (8 * i));
    rom[7] = link::crc8(std::span<const uint8_t>(rom.data(), 7));
    return rom;
}

VirtualDevice::VirtualDevice(const RomBytes& rom) : rom_(rom) {}

namespace {
bool romBit(const RomBytes& rom, int n) {
    return ((rom[n / 8] >> (n % 8)) & 1) != 0;
}
} // namespace

bool VirtualDevice::reset(bool overdriveReset) {
    if (!overdriveReset)
        overdrive_ = false;
    // Only a function that already took its command byte is told of the reset. When it was
    // receiving, the count of bits already in shift_ goes with it.
    if (state_ == State::Function && !awaitingCommand_) {
        int pending = io_.mode == Io::Receive ? bit_ : 0;
        functionReset(pending, shift_);
    }
    state_ = State::RomCommand;
    awaitingCommand_ = false;
    bit_ = 0;
    phase_ = 0;
    shift_ = 0;
    io_ = release();
    return alarming() || alarmPresence_;
}

bool VirtualDevice::drive() const {
    switch (state_) {
    case State::ReadRom:
        return romBit(rom_, bit_);
    case State::SearchRom:
        // Search sends each ROM bit, then its complement, then releases the third slot so the
        // master writes its choice there.
        if (phase_ == 0)
            return romBit(rom_, bit_);
        if (phase_ == 1)
            return !romBit(rom_, bit_);
        return true;
    case State::Function:
        if (io_.mode == Io::Send)
            return ((io_.byte >> bit_) & 1) != 0;
        return io_.mode != Io::Zeros;
    default:
        return true;
    }
}

void VirtualDevice::sample(bool level) {
    switch (state_) {
    case State::Idle:
        return;
    case State::RomCommand:
        if (level)
            shift_ |= uint8_t(1u << bit_);
        if (++bit_ == 8) {
            uint8_t command = shift_;
            bit_ = 0;
            shift_ = 0;
            romCommand(command);
        }
        return;
    case State::ReadRom:
        // Read ROM ignores the sampled level, so the device keeps sending even where another
        // device pulled a bit low.
        if (++bit_ == 64) {
            select();
        }
        return;
    case State::MatchRom:
        if (level != romBit(rom_, bit_)) {
            state_ = State::Idle;
            overdrive_ = false; // Overdrive Match ROM: only the device matched stays there
        } else if (++bit_ == 64) {
            select();
        }
        return;
    case State::SearchRom:
        // The bit and complement slots only advance the phase. In the third slot the level is the
        // master's write, since this device released it, and a device whose bit differs drops out
        // until the next reset.
        if (phase_ < 2) {
            ++phase_;
            return;
        }
        phase_ = 0;
        if (level != romBit(rom_, bit_)) {
            state_ = State::Idle;
        } else if (++bit_ == 64) {
            select();
        }
        return;
    case State::Function:
        functionBit(level);
        return;
    }
}

void VirtualDevice::romCommand(uint8_t command) {
    if (isReadRom(command)) {
        state_ = State::ReadRom;
    } else if (command == 0x55) {
        state_ = State::MatchRom;
    } else if (command == 0xF0 || (command == 0xEC && alarming())) {
        // 0xEC, the conditional search, takes only devices whose alarm is pending.
        state_ = State::SearchRom;
        phase_ = 0;
    } else if (command == 0xCC) {
        // These paths return before the final bit_ reset because select() clears the counters
        // itself.
        select();
        return;
    } else if (command == 0x3C && overdriveCapable_) {
        overdrive_ = true;
        select();
        return;
    } else if (command == 0x69 && overdriveCapable_) {
        overdrive_ = true; // the ROM bits already come at overdrive speed
        state_ = State::MatchRom;
    } else {
        // Unknown here, or overdrive on a device without it: the device drops out until
        // the next reset.
        state_ = State::Idle;
    }
    bit_ = 0;
}

void VirtualDevice::select() {
    state_ = State::Function;
    bit_ = 0;
    shift_ = 0;
    awaitingCommand_ = true;
    io_ = receive();
}

void VirtualDevice::functionBit(bool level) {
    switch (io_.mode) {
    // Release and Zeros never count slots, so their byte never completes and no hook is called
    // before the next reset.
    case Io::Release:
    case Io::Zeros:
        return;
    case Io::Receive:
        if (level)
            shift_ |= uint8_t(1u << bit_);
        break;
    case Io::Send:
        break;
    }
    if (++bit_ < 8)
        return;
    bit_ = 0;
    if (io_.mode == Io::Receive) {
        uint8_t byte = shift_;
        shift_ = 0;
        // The first byte after select() goes to command() and later ones to received(); the Io the
        // hook returns governs the next 8 slots.
        if (awaitingCommand_) {
            awaitingCommand_ = false;
            io_ = command(byte);
        } else {
            io_ = received(byte);
        }
    } else {
        io_ = sent();
    }
}

VirtualDevice::Io VirtualDevice::command(uint8_t) {
    return release();
}
VirtualDevice::Io VirtualDevice::received(uint8_t) {
    return release();
}
VirtualDevice::Io VirtualDevice::sent() {
    return release();
}
void VirtualDevice::functionReset(int, uint8_t) {}

} // namespace kordan::sim
