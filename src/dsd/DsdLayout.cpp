/*
 * Decodes block-table entries and builds descriptors. The 24-bit numbers are little-endian, and
 * byte addresses are stored halved in 12-bit fields.
 */
#include "dsd/DsdLayout.h"

namespace kordan::dsd {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t le24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

int blockEnd(uint32_t descriptor) {
    const uint32_t field = (descriptor >> EndFieldShift) & FieldMask;
    if (field == 0 && descriptor != 0)
        return MemorySize;
    // Descriptor 0x000040 has end field 0 but is nonzero, so it ends at 8192; descriptor 0 gives
    // end 0.
    return int(2 * field);
}

Entry decodeEntry(std::span<const uint8_t, EntrySize> bytes) {
    Entry e;
    e.erd = le24(&bytes[EntryErd]);
    e.descriptor = le24(&bytes[EntryDescriptor]);
    e.start = int(2 * (e.descriptor & FieldMask));
    e.end = blockEnd(e.descriptor);
    return e;
}

uint32_t encodeDescriptor(int start, int end) {
    // Start 128 and end 256 give 64 | 128 << 12 = 0x080040; end 8192 halves to 4096, which masks
    // to 0, as blockEnd expects.
    return (uint32_t(start / 2) & FieldMask) | (uint32_t(end / 2) & FieldMask) << EndFieldShift;
}

} // namespace kordan::dsd
