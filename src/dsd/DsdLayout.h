#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

// The memory of a data collection device (DS1996): 256 pages of 32 bytes; pages 0-3 are the
// service area with the block table, pages 4-255 the data area of 4-byte words. Numbers are
// little-endian.
namespace kordan::dsd {

constexpr int PageSize = 32;
constexpr int PageCount = 256;
constexpr int MemorySize = PageSize * PageCount; // 8192
constexpr int ServicePages = 4;
constexpr int DataStart = ServicePages * PageSize; // 128, page 4
constexpr int FirstDataPage = ServicePages;
constexpr int WordSize = 4;
constexpr int WordsPerPage = PageSize / WordSize;

// Service area: five 6-byte entries a page (room for 20); page 0 byte 31 is the block count.
constexpr int EntrySize = 6;
constexpr int EntriesPerPage = 5;
constexpr int TableEntries = ServicePages * EntriesPerPage;
constexpr int BlockCountOffset = 31;

// An entry: ERD number (24 bits), then the descriptor (24 bits: start field in bits 0-11,
// end field in bits 12-23, each a byte address halved).
constexpr int EntryErd = 0;
constexpr int EntryDescriptor = 3;
constexpr uint32_t EmptyErd = 0;
constexpr uint32_t ErasedErd = 0x555555;
constexpr uint32_t FieldMask = 0xFFF;
constexpr int EndFieldShift = 12;

// Event words: type in bits 0-2, seconds since the clock epoch in bits 3-31.
constexpr uint32_t TypeMask = 7;
constexpr int TimeShift = 3;
constexpr uint32_t MarkTouch = 6; // followed by the touched mark's number word
constexpr int64_t TimeRange = int64_t(1) << 29;

// The cleared service area: 0x33 at byte 0 of page 0, every other byte 0.
constexpr uint8_t ClearedMarker = 0x33;

using Page = std::array<uint8_t, PageSize>;

struct Entry {
    uint32_t erd = 0;
    uint32_t descriptor = 0;
    int start = 0; // byte address of the first word
    int end = 0;   // byte address just past the block

    bool empty() const { return erd == EmptyErd || erd == ErasedErd; }
    // A nonzero descriptor with both bounds set and start below end.
    bool valid() const { return descriptor != 0 && start != 0 && end != 0 && start < end; }
};

// Byte address of block table entry k.
constexpr int entryAddress(int k) {
    return PageSize * (k / EntriesPerPage) + EntrySize * (k % EntriesPerPage);
}

// The end of a block. The 12-bit end field reaches byte 8190 only, so a nonzero descriptor
// whose end field is 0 stands for a block that runs to the end of memory.
int blockEnd(uint32_t descriptor);

// Decodes the 6 bytes of an entry.
Entry decodeEntry(std::span<const uint8_t, EntrySize> bytes);

// The descriptor of a block from start to end (byte addresses, even; end up to 8192).
uint32_t encodeDescriptor(int start, int end);

// The last block table page a reader reads for block count n: pages 0 to n / 5, and never
// a page of the data area. Entries 0 to 19 are the whole table; the words of page 4 on are
// events and mark numbers, whatever the count says.
constexpr int lastTablePage(int n) {
    return std::min(n / EntriesPerPage, ServicePages - 1);
}

// Whether the table can hold a block count: a larger count is a fault of the DSD.
constexpr bool tableHolds(int n) {
    return n <= TableEntries;
}

uint32_t le32(const uint8_t* p);
uint32_t le24(const uint8_t* p);

// The block count of page 0.
inline int blockCount(const Page& page0) {
    return page0[BlockCountOffset];
}

// The block count from a page-0 read frame (its 32 data bytes start at frame byte 12).
inline int blockCount(const std::array<uint8_t, 44>& page0Frame) {
    return page0Frame[12 + BlockCountOffset];
}

inline uint32_t eventType(uint32_t word) {
    return word & TypeMask;
}
inline uint32_t eventSeconds(uint32_t word) {
    return word >> TimeShift;
}

} // namespace kordan::dsd
