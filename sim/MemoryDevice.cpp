#include "sim/MemoryDevice.h"

namespace kordan::sim {

MemoryDevice::MemoryDevice(const RomBytes& rom, int memoryBytes)
    : VirtualDevice(rom), memory_(size_t(memoryBytes), 0) {}

void MemoryDevice::setBlankPage(int page, bool blank) {
    if (blank)
        blankPages_.insert(page);
    else
        blankPages_.erase(page);
}

bool MemoryDevice::readExtra(uint16_t, uint8_t&) {
    return false;
}
void MemoryDevice::writeExtra(uint16_t, uint8_t) {}

VirtualDevice::Io MemoryDevice::command(uint8_t command) {
    switch (command) {
    case 0x0F: // Write Scratchpad: TA1, TA2, data
        step_ = Step::WriteTa1;
        return receive();
    case 0xAA: // Read Scratchpad: TA1, TA2, E/S, data from the target offset to the end
        step_ = Step::ReadSpTa2;
        return send(uint8_t(target_));
    case 0x55: // Copy Scratchpad: the authorisation pattern TA1, TA2, E/S
        step_ = Step::CopyTa1;
        return receive();
    case 0xF0: // Read Memory: TA1, TA2, then data up to the end of memory
        step_ = Step::ReadTa1;
        return receive();
    default:
        return release();
    }
}

VirtualDevice::Io MemoryDevice::received(uint8_t byte) {
    switch (step_) {
    case Step::WriteTa1:
        target_ = uint16_t((target_ & 0xFF00) | byte);
        step_ = Step::WriteTa2;
        return receive();
    case Step::WriteTa2:
        target_ = uint16_t((target_ & 0x00FF) | (byte << 8));
        offset_ = target_ & 0x1F;
        es_ = uint8_t(offset_); // AA, OF and PF cleared
        step_ = Step::WriteData;
        return receive();
    case Step::WriteData:
        if (offset_ < 32) {
            scratch_[size_t(offset_)] = byte;
            es_ = uint8_t((es_ & 0xE0) | offset_);
            ++offset_;
        } else {
            es_ |= FlagOF; // nothing wraps into the next page
        }
        return receive();
    case Step::CopyTa1:
        auth_[0] = byte;
        step_ = Step::CopyTa2;
        return receive();
    case Step::CopyTa2:
        auth_[1] = byte;
        step_ = Step::CopyEs;
        return receive();
    case Step::CopyEs:
        auth_[2] = byte;
        if (auth_[0] != uint8_t(target_) || auth_[1] != uint8_t(target_ >> 8) || auth_[2] != es_)
            return release();
        copy();
        es_ |= FlagAA;
        return zeros(); // the copy is done; the device sends 0s until the reset
    case Step::ReadTa1:
        target_ = uint16_t((target_ & 0xFF00) | byte);
        step_ = Step::ReadTa2;
        return receive();
    case Step::ReadTa2:
        target_ = uint16_t((target_ & 0x00FF) | (byte << 8));
        address_ = target_;
        beginRead();
        step_ = Step::ReadData;
        return sendMemory();
    default:
        return release();
    }
}

VirtualDevice::Io MemoryDevice::sent() {
    switch (step_) {
    case Step::ReadSpTa2:
        step_ = Step::ReadSpEs;
        return send(uint8_t(target_ >> 8));
    case Step::ReadSpEs:
        step_ = Step::ReadSpData;
        offset_ = target_ & 0x1F;
        return send(es_);
    case Step::ReadSpData:
        return sendScratch();
    case Step::ReadData:
        return sendMemory();
    default:
        return release();
    }
}

void MemoryDevice::functionReset(int pendingBits, uint8_t pendingByte) {
    // A byte cut short by the reset is kept as far as it came: its bits land in the
    // scratchpad and the partial-byte flag is raised.
    if (step_ != Step::WriteData || pendingBits == 0 || offset_ >= 32)
        return;
    auto mask = uint8_t((1u << pendingBits) - 1);
    uint8_t& cell = scratch_[size_t(offset_)];
    cell = uint8_t((cell & ~mask) | (pendingByte & mask));
    es_ = uint8_t((es_ & 0xE0) | FlagPF | offset_);
}

VirtualDevice::Io MemoryDevice::sendScratch() {
    if (offset_ >= 32)
        return release();
    return send(scratch_[size_t(offset_++)]);
}

VirtualDevice::Io MemoryDevice::sendMemory() {
    uint16_t address = address_++;
    uint8_t value = 0xFF;
    if (address < memory_.size())
        value = memory_[address];
    else if (!readExtra(address, value))
        return release(); // end of memory: 1s from here on
    if (blankPages_.count(address / 32) != 0)
        value = 0xFF; // the device does not drive the bits of this page
    return send(value);
}

void MemoryDevice::copy() {
    int start = target_ & 0x1F;
    int end = es_ & 0x1F;
    int base = target_ & ~0x1F;
    for (int off = start; off <= end; ++off) {
        auto address = uint16_t(base + off);
        if (address < memory_.size())
            memory_[address] = scratch_[size_t(off)];
        else
            writeExtra(address, scratch_[size_t(off)]);
    }
}

} // namespace kordan::sim
