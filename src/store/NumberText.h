#pragma once

// The text forms in which the store keeps device numbers.
#include <QString>
#include <cstdint>

namespace kordan::store {

// 8 upper-case hexadecimal digits of ROM bytes 1 to 4 (bits 8 to 39 of the ROM number,
// the family code in the low byte).
QString markNumber(uint64_t rom);

// 8 upper-case hexadecimal digits of a mark number as the ERDs record it (ROM bytes 1 to 4).
QString markWordText(uint32_t mark);

// 6 upper-case hexadecimal digits of a 24-bit ERD number.
QString erdNumber(uint32_t number);

} // namespace kordan::store
