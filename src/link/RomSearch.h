#pragma once

#include "link/OneWireLibrary.h"

#include <array>
#include <cstdint>
#include <optional>

// The search and its verdicts, shared by every adapter backend: whatever runs the Search ROM
// time slots (a virtual line bit by bit, a DS2480B's search accelerator), the same pass gives
// the same result.
namespace kordan::link {

// What a bus reset saw.
enum class BusReset { Presence, AlarmPresence, NoPresence, Short };

// TMTouchReset's result for it: 1 presence, 2 alarm presence, 0 no device, 3 short.
int16_t touchResetResult(BusReset reset);

// The search's result when the reset before it leaves nothing to search: 0 for an empty
// reader, LineShorted for a short. None when the pass is to run.
std::optional<int16_t> searchStartVerdict(BusReset reset);

// One pass of Search ROM as the master saw it.
struct SearchPass {
    // The path taken, ROM bit n in bit n % 8 of byte n / 8. Bits nobody answered read 1.
    std::array<uint8_t, 8> rom{};
    uint64_t conflicts = 0; // bit n set: devices answered both values at ROM bit n
    int silentFrom = -1;    // the first ROM bit nobody answered (both reads 1); -1: none
};

// The branch taken at a conflict at ROM bit n (0 to 63) in the pass that follows state:
// the previous ROM's bit below the last discrepancy, 1 at it, 0 above it. A first search
// (a default state) takes 0 at every conflict.
bool searchDirection(const SearchState& state, int n);

// The verdict on a pass, with state updated for the pass after it:
//   1: a device found; state.rom holds its ROM as read, whether its CRC is right or not
//      (the caller checks it and ignores a wrong one without a message);
//   0: nobody answered even the first bit (the devices left between reset and search);
//   SearchFailed: the answers stopped during the pass (a device lifted).
int16_t searchVerdict(const SearchPass& pass, SearchState& state);

} // namespace kordan::link
