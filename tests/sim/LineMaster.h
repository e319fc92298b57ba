#pragma once

#include "sim/VirtualLine.h"

#include <initializer_list>
#include <vector>

namespace kordan::sim::test {

// Drives a line the way a master does, a byte at a time.
struct LineMaster {
    VirtualLine& line;

    ResetResponse reset() { return line.reset(); }
    void write(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            line.touchByte(b);
    }
    void write(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes)
            line.touchByte(b);
    }
    std::vector<uint8_t> read(int count) {
        std::vector<uint8_t> out;
        for (int i = 0; i < count; ++i)
            out.push_back(line.touchByte(0xFF));
        return out;
    }
    // Reset and address one device with Match ROM.
    void select(const RomBytes& rom) {
        reset();
        line.touchByte(0x55);
        for (uint8_t b : rom)
            line.touchByte(b);
    }
};

inline std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) {
    return list;
}

} // namespace kordan::sim::test
