/*
 * Formats a ROM number as 16 upper-case hex digits, split 2, 12 and 2 by spaces.
 */
#include "link/Rom.h"

namespace kordan::link {

QString romText(uint64_t rom) {
    QString hex = QString::number(rom, 16).toUpper().rightJustified(16, '0');
    return hex.left(2) + ' ' + hex.mid(2, 12) + ' ' + hex.right(2);
}

} // namespace kordan::link
