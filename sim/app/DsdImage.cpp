/*
 * Builds a data collection device's memory image from blocks of events. Event words are written in
 * sequence from DataStart, and each block gets one table entry holding its ERD number and a
 * descriptor of its start and end addresses. The first value that cannot be stored stops the
 * layout with a reason and no image.
 */
#include "sim/app/DsdImage.h"

#include "dsd/DsdLayout.h"

namespace kordan::sim {

namespace {

using dsd::DataStart;

// Both helpers write the least significant byte first.
void put24(std::vector<uint8_t>& m, int at, uint32_t v) {
    for (int i = 0; i < 3; ++i)
        m[size_t(at + i)] = uint8_t(v >> (8 * i));
}

void put32(std::vector<uint8_t>& m, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m[size_t(at + i)] = uint8_t(v >> (8 * i));
}

} // namespace

DsdLayout layOutDsd(const std::vector<DsdBlock>& blocks) {
    DsdLayout out;
    if (blocks.size() > size_t(DsdMaxBlocks)) {
        out.error = QString("at most %1 blocks fit in the block table").arg(DsdMaxBlocks);
        return out;
    }
    std::vector<uint8_t> m(DsdSize, 0);
    int address = DataStart;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const DsdBlock& b = blocks[k];
        if (b.erd == dsd::EmptyErd || b.erd == dsd::ErasedErd || b.erd > 0xFFFFFF) {
            out.error = QString("ERD number %1 cannot be stored").arg(b.erd, 6, 16, QChar('0'));
            return out;
        }
        const int start = address;
        for (const DsdEvent& e : b.events) {
            // The time sits above TimeShift and the type in the low bits. A word of 0 is refused,
            // as is a mark touch with mark 0.
            const uint32_t word = e.seconds << dsd::TimeShift | (e.type & dsd::TypeMask);
            if (e.seconds >= dsd::TimeRange || e.type > dsd::TypeMask || word == 0 ||
                (e.type == MarkTouch && e.mark == 0)) {
                out.error =
                    QString("event at %1 s of type %2 cannot be stored").arg(e.seconds).arg(e.type);
                return out;
            }
            const int words = e.type == MarkTouch ? 2 : 1;
            // A mark touch needs two words, so room for both is checked before either is written.
            if (address + dsd::WordSize * words > dsd::MemorySize) {
                out.error = QString("the events do not fit in the memory");
                return out;
            }
            put32(m, address, word);
            address += dsd::WordSize;
            if (e.type == MarkTouch) {
                put32(m, address, e.mark);
                address += dsd::WordSize;
            }
        }
        const int entry = dsd::entryAddress(int(k));
        put24(m, entry + dsd::EntryErd, b.erd);
        // address now points just past the block's last word, so a block with no events gets a
        // start equal to its end.
        put24(m, entry + dsd::EntryDescriptor, dsd::encodeDescriptor(start, address));
    }
    m[dsd::BlockCountOffset] = uint8_t(blocks.size());
    out.image = std::move(m);
    return out;
}

} // namespace kordan::sim
