/*
 * Formats device numbers as fixed-width upper-case hexadecimal text with leading zeros. The mark
 * form first drops the ROM number's low byte.
 */
#include "store/NumberText.h"

namespace kordan::store {

QString markNumber(uint64_t rom) {
    return markWordText(uint32_t(rom >> 8));
}

QString markWordText(uint32_t mark) {
    return QString::number(mark, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString erdNumber(uint32_t number) {
    return QString::number(number & 0xFFFFFFu, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

} // namespace kordan::store
