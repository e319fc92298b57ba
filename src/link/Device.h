#pragma once

#include "link/OneWireLibrary.h"

#include <cstdint>
#include <span>

namespace kordan::link {

// The device addressed: the adapter library, the open session and the 8 ROM bytes in
// transmission order (family code first).
struct Device {
    OneWireLibrary& lib;
    int32_t session;
    std::span<const uint8_t, 8> rom;
    // Page reads and writes of a DS1996 may run at overdrive when the adapter offers it;
    // whatever fails there is done again at standard speed.
    bool overdrive = true;
    // Inside an operation (a download, a clearing) a transaction that failed on the link
    // waits, once per attempt and bounded by the adapter's detection, for the link to be back
    // before the next attempt; the presence poll, which must stay short, does not wait.
    bool waitForLink = false;
};

} // namespace kordan::link
