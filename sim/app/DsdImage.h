#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace kordan::sim {

// One event an ERD deposits: seconds since the clock epoch (29 bits), its type (0 to 7), and
// for a mark touch (type 6) the number of the touched mark.
struct DsdEvent {
    uint32_t seconds = 0;
    uint8_t type = 0;
    uint32_t mark = 0;
};

// The events of one ERD, stored as one data block.
struct DsdBlock {
    uint32_t erd = 0; // 24-bit ERD number
    std::vector<DsdEvent> events;
};

constexpr int DsdSize = 8192;
constexpr int DsdMaxBlocks = 20;
constexpr uint8_t MarkTouch = 6; // followed by the mark number word, which cannot be 0

// Lays the blocks out in a data collection device's memory as the ERDs do: the block table
// at the start of the service area with the block count in byte 31, the event words (a mark
// touch followed by its mark number word) from byte 128 on, block after block. Fails with
// a reason when the blocks do not fit or an event cannot be written. The last block may run
// to the very end of memory (its end field then reads 0).
struct DsdLayout {
    std::vector<uint8_t> image; // DsdSize bytes when ok
    QString error;
    bool ok() const { return error.isEmpty(); }
};
DsdLayout layOutDsd(const std::vector<DsdBlock>& blocks);

} // namespace kordan::sim
