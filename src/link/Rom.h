#pragma once

#include <QString>
#include <cstdint>

namespace kordan::link {

// "CC SSSSSSSSSSSS FF": CRC byte, serial number (last transmitted byte first), family code,
// of a ROM number that holds the family code in its low byte.
QString romText(uint64_t rom);

} // namespace kordan::link
