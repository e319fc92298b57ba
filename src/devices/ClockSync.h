#pragma once

// Setting a SynchroClock from the PC clock. Both kinds get the seconds since the clock epoch
// and the ERD reset request; the SynchroClock with memory can first have its ERDs searched
// for and its records cleared, and gets the touch counter and the initialisation marker.
#include "devices/ClockMemory.h"
#include "devices/ClockRegisters.h"

#include <QDateTime>
#include <array>
#include <cstdint>

namespace kordan::devices {

// The count a synchronisation writes: the wall-clock seconds between the epoch and now,
// without sign, truncated toward zero (a fraction is dropped on both sides of the epoch), in
// 32 bits.
uint32_t synchronisationCount(const QDateTime& epoch, const QDateTime& now);

// The 5 bytes written to a SynchroClock: control byte 0x0C (0x1C with the ERD reset
// request), then the count, least significant byte first.
std::array<uint8_t, ds1904::ClockImageSize> clockImage(uint32_t count, bool resetErd);

// The 30 bytes written to 0x0200-0x021D of a SynchroClock with memory: status 0x38,
// control 0xD0 (oscillator on), fraction 0, the count, the touch counter, the marker 0xAA
// and the ERD reset request (0x02 reset, 0x01 none); the rest 0.
std::array<uint8_t, ds1994::RegisterImageSize> registerImage(uint32_t count, int touchCount,
                                                             bool resetErd);

struct ClockSyncRequest {
    bool withMemory = true; // false: the SynchroClock without memory
    int touchCount = 0;     // N as the poll last read it
    bool autoFindErd = false;
    bool autoClear = true;
    bool resetErd = false;
};

struct ClockSyncResult {
    // Every step done without a failure. A failed step that does not stop the run (no store
    // for the search, numbers found but not stored, so the clearing refused) lets the clock
    // be written and ends the report "with an error".
    bool ok = false;
    bool cleared = false; // the record area and the counter were cleared
    int touchCount = 0;   // N as it stands afterwards (0 after a clearing)
    bool clockWritten = false;
    uint32_t count = 0; // the count written when clockWritten
};

// The synchronisation with its whole report in the log and the wait window for the
// SynchroClock with memory. The search needs the main store open. The PC clock is read when
// the count is built, after the search and the clearing.
ClockSyncResult synchroniseClock(const Device& d, store::OperationContext& c,
                                 const ClockSyncRequest& request);

} // namespace kordan::devices
