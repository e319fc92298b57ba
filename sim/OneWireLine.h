#pragma once

#include <cstdint>

namespace kordan::sim {

enum class ResetResponse { Presence, NoPresence, AlarmPresence, Short };

// The 1-Wire line as a master sees it, at the level of time slots. The virtual devices sit
// behind it; the in-process bus and the serial adapter emulator both drive it.
class OneWireLine {
public:
    virtual ~OneWireLine() = default;
    // The speed of the resets and slots that follow (the master's waveform): standard or
    // overdrive. A line that does not model speeds ignores it.
    virtual void setOverdrive(bool) {}
    virtual ResetResponse reset() = 0;
    // One time slot: the master writes bit (true = a write-1 slot, which is also the read
    // slot) and gets back the line level, the AND of what it wrote and what devices drove.
    virtual bool touchBit(bool bit) = 0;
    // Eight slots, least significant bit first.
    virtual uint8_t touchByte(uint8_t byte) {
        uint8_t out = 0;
        for (int i = 0; i < 8; ++i)
            if (touchBit(((byte >> i) & 1) != 0))
                out |= uint8_t(1u << i);
        return out;
    }
};

} // namespace kordan::sim
