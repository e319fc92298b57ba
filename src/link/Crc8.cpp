/*
 * Computes the 1-Wire CRC-8 bit by bit, low bit first, without a table.
 */
#include "link/Crc8.h"

namespace kordan::link {

uint8_t crc8(uint8_t data, uint8_t crc) {
    for (int i = 0; i < 8; ++i) {
        // The low bits are compared before the shift that drops them.
        const bool mix = ((crc ^ data) & 0x01) != 0;
        crc >>= 1;
        if (mix)
            crc ^= 0x8C; // the reflected polynomial
        data >>= 1;
    }
    return crc;
}

uint8_t crc8(std::span<const uint8_t> bytes) {
    // Starting from 0, running this over the data followed by its CRC byte yields 0.
    uint8_t crc = 0;
    for (uint8_t b : bytes)
        crc = crc8(b, crc);
    return crc;
}

} // namespace kordan::link
