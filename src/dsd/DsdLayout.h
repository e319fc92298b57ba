#pragma once

#include <array>
#include <cstdint>

// The memory of a data collection device (DS1996): 256 pages of 32 bytes; pages 0-3 are the
// service area with the block table, pages 4-255 the data area of 4-byte words. Numbers are
// little-endian.
namespace kordan::dsd {

constexpr int PageSize = 32;
constexpr int PageCount = 256;
constexpr int MemorySize = PageSize * PageCount; // 8192
constexpr int ServicePages = 4;
constexpr int DataStart = ServicePages * PageSize; // 128
constexpr int WordSize = 4;
constexpr int WordsPerPage = PageSize / WordSize;

// Service area: five 6-byte entries a page; page 0 byte 31 is the block count.
constexpr int EntrySize = 6;
constexpr int EntriesPerPage = 5;
constexpr int BlockCountOffset = 31;

// The block count from a page-0 read frame (its 32 data bytes start at frame byte 12).
inline int blockCount(const std::array<uint8_t, 44>& page0Frame) {
    return page0Frame[12 + BlockCountOffset];
}

} // namespace kordan::dsd
