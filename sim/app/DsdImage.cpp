#include "sim/app/DsdImage.h"

namespace kordan::sim {

namespace {

constexpr int DataStart = 128;
constexpr int LastBlockEnd = 8190; // the 12-bit end field holds at most 4095 x 2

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
        if (b.erd == 0 || b.erd == 0x555555 || b.erd > 0xFFFFFF) {
            out.error = QString("ERD number %1 cannot be stored").arg(b.erd, 6, 16, QChar('0'));
            return out;
        }
        const int start = address;
        for (const DsdEvent& e : b.events) {
            const uint32_t word = e.seconds << 3 | (e.type & 7u);
            if (e.seconds > 0x1FFFFFFF || e.type > 7 || word == 0) {
                out.error =
                    QString("event at %1 s of type %2 cannot be stored").arg(e.seconds).arg(e.type);
                return out;
            }
            const int words = e.type == MarkTouch ? 2 : 1;
            if (address + 4 * words > LastBlockEnd) {
                out.error = QString("the events do not fit in the memory");
                return out;
            }
            put32(m, address, word);
            address += 4;
            if (e.type == MarkTouch) {
                put32(m, address, e.mark);
                address += 4;
            }
        }
        const int entry = 32 * int(k / 5) + 6 * int(k % 5);
        put24(m, entry, b.erd);
        put24(m, entry + 3, uint32_t(start / 2) | uint32_t(address / 2) << 12);
    }
    m[31] = uint8_t(blocks.size());
    out.image = std::move(m);
    return out;
}

} // namespace kordan::sim
