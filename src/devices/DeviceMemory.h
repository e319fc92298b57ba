#pragma once

#include "link/Device.h"

#include <array>
#include <cstdint>
#include <span>

// Page and clock transactions with the device on the reader. Every transaction is a bus
// reset (its result not looked at) and the exchange of one frame that starts with Match
// ROM and the device's ROM bytes; an operation makes at most 10 attempts and stops at the
// first that succeeds. They return success or failure only and show nothing.
namespace kordan::devices {

constexpr int Attempts = 10;

// Frame sizes.
constexpr int ReadMemoryFrame = 44;
constexpr int RegisterFrame = 42;
constexpr int ReadScratchpadFrame = 45;
constexpr int CopyScratchpadFrame = 14;
constexpr int ClockFrame = 20;
constexpr int PageSize = 32;
constexpr int ClockImageSize = 5;

// Device commands.
constexpr uint8_t MatchRom = 0x55;
constexpr uint8_t ReadMemory = 0xF0;
constexpr uint8_t WriteScratchpad = 0x0F;
constexpr uint8_t ReadScratchpad = 0xAA;
constexpr uint8_t CopyScratchpad = 0x55;
constexpr uint8_t ReadClock = 0x66;
constexpr uint8_t WriteClock = 0x99;
constexpr uint8_t OverdriveSkipRom = 0x3C;

// The one device of ours that speaks overdrive.
constexpr uint8_t Ds1996Family = 0x0C;

// The device addressed (the device on the reader is the reader's device()).
using Device = link::Device;

// What the page reads of one operation have learnt about the line. Once a read disagreed
// with another or a written byte (ROM, command, address) did not come back as sent, the line
// flips bits now and then: two reads may then carry the same flipped bit, so a page is taken
// only when three reads agree.
struct ReadCheck {
    bool noiseSeen = false;
    bool overdriveFailed = false; // the rest of the operation runs at standard speed
    int agreeing() const { return noiseSeen ? 3 : 2; }
};

// Reads the 32 bytes from TA2:TA1 on. Each attempt reads them check.agreeing() times (into
// buffer and into private frames) and succeeds when every read came back whole with the
// written bytes as sent, all reads agree and the bytes are not all 0xFF (what an absent device
// gives). On success buffer is the read-memory frame as exchanged. The frame is the same at
// either speed. Without a check of its own, the read learns only for itself.
bool readPage(const Device& d, uint8_t ta1, uint8_t ta2,
              std::array<uint8_t, ReadMemoryFrame>& buffer, ReadCheck& check);
bool readPage(const Device& d, uint8_t ta1, uint8_t ta2,
              std::array<uint8_t, ReadMemoryFrame>& buffer);
// How one read came back.
enum class ReadOutcome {
    Good,       // whole, every written byte back as sent
    Garbled,    // whole, but a written byte came back changed (a bit flipped on the line)
    LinkFailed, // the exchange did not come back whole
};

// Reads data.size() bytes from address on with one Read Memory command (the device goes on
// past the ends of pages) in one transaction, without attempts. A garbled read is noted in
// check (at overdrive, the rest of the operation runs at standard speed).
ReadOutcome readStream(const Device& d, uint16_t address, std::span<uint8_t> data,
                       ReadCheck& check);

// One read of the page without attempts or comparison: true when it came back whole with the
// written bytes as sent.
bool readPageOnce(const Device& d, uint8_t ta1, uint8_t ta2,
                  std::array<uint8_t, ReadMemoryFrame>& buffer, const ReadCheck& check);

// Writes data (1 to 32 bytes, not past the end of the target's page) through the
// scratchpad: write, read back and compare address and data, copy with the E/S byte read
// back. The copy succeeds when the device answers it (a refused copy reads as 1s).
bool writePage(const Device& d, uint8_t ta1, uint8_t ta2, std::span<const uint8_t> data);

// Reads the 30 DS1994 register bytes at 0x0200-0x021D into bytes 12-41 of buffer. Any
// complete exchange is taken except 30 bytes of 0xFF, which is no device at all.
bool readTimeKeepingReg(const Device& d, std::array<uint8_t, RegisterFrame>& buffer);

// Reads the DS1904 control byte and seconds counter (bytes 10-14, read twice: 15-19).
bool readDS1904Clock(const Device& d, std::array<uint8_t, ClockFrame>& buffer);

// Writes the DS1904 control byte and seconds counter (5 bytes) and reads them back.
bool writeDS1904Clock(const Device& d, std::span<const uint8_t> data);

} // namespace kordan::devices
