#pragma once

#include <cstdint>
#include <span>

namespace kordan::link {

// The 1-Wire CRC-8 (X^8 + X^5 + X^4 + 1): the running crc updated with one data byte.
uint8_t crc8(uint8_t data, uint8_t crc);

// CRC-8 of a whole byte sequence, starting from 0.
uint8_t crc8(std::span<const uint8_t> bytes);

} // namespace kordan::link
