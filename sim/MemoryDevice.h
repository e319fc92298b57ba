#pragma once

#include "sim/VirtualDevice.h"

#include <set>
#include <span>
#include <vector>

namespace kordan::sim {

// An iButton with memory behind a 32-byte scratchpad (the DS1994 and the DS1996 share the
// protocol): Write Scratchpad 0x0F, Read Scratchpad 0xAA, Copy Scratchpad 0x55 with the
// TA1 TA2 E/S authorisation, Read Memory 0xF0.
class MemoryDevice : public VirtualDevice {
public:
    // E/S bits: AA authorisation accepted, OF overflow, PF partial byte, E4..E0 ending offset.
    static constexpr uint8_t FlagAA = 0x80;
    static constexpr uint8_t FlagOF = 0x40;
    static constexpr uint8_t FlagPF = 0x20;

    // Bytes of plain memory (pages of 32 bytes from address 0).
    int memorySize() const { return int(memory_.size()); }
    std::span<uint8_t> memory() { return memory_; }
    std::span<const uint8_t> memory() const { return memory_; }
    std::span<uint8_t> page(int p) { return memory().subspan(size_t(p) * 32, 32); }

    // The scratchpad and its address registers as the device holds them.
    std::span<const uint8_t, 32> scratchpad() const { return scratch_; }
    uint16_t targetAddress() const { return target_; }
    uint8_t endingAndStatus() const { return es_; }

    // Fault: while reading memory the device lets the bytes of this page go by without
    // driving them, so they read as 0xFF.
    void setBlankPage(int page, bool blank = true);

protected:
    MemoryDevice(const RomBytes& rom, int memoryBytes);

    // Address space beyond plain memory (registers): derived classes answer for it.
    // Returns false where nothing is readable (the master then reads 1s).
    virtual bool readExtra(uint16_t address, uint8_t& value);
    virtual void writeExtra(uint16_t address, uint8_t value);
    // Called when a Read Memory command starts, so registers can be frozen for it.
    virtual void beginRead() {}

    Io command(uint8_t command) override;
    Io received(uint8_t byte) override;
    Io sent() override;
    void functionReset(int pendingBits, uint8_t pendingByte) override;

private:
    enum class Step : uint8_t {
        WriteTa1,
        WriteTa2,
        WriteData,
        ReadSpTa2,
        ReadSpEs,
        ReadSpData,
        CopyTa1,
        CopyTa2,
        CopyEs,
        ReadTa1,
        ReadTa2,
        ReadData,
    };
    Io sendMemory();
    Io sendScratch();
    void copy();

    std::vector<uint8_t> memory_;
    std::array<uint8_t, 32> scratch_{};
    std::set<int> blankPages_;
    uint16_t target_ = 0;
    uint8_t es_ = 0;
    Step step_ = Step::WriteTa1;
    int offset_ = 0;       // scratchpad offset of the next data byte
    uint16_t address_ = 0; // memory address of the next byte read
    uint8_t auth_[3] = {};
};

// 64 Kbit memory: 256 pages of 32 bytes.
class DS1996 : public MemoryDevice {
public:
    static constexpr uint8_t Family = 0x0C;
    explicit DS1996(uint64_t serial) : DS1996(makeRom(Family, serial)) {}
    // The DS1996 speaks overdrive; setOverdriveCapable(false) makes one that refuses it.
    explicit DS1996(const RomBytes& rom) : MemoryDevice(rom, 8192) { setOverdriveCapable(true); }
};

} // namespace kordan::sim
