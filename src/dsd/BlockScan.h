#pragma once

#include "dsd/DsdLayout.h"

#include <QStringList>
#include <cstdint>
#include <vector>

namespace kordan::dsd {

// One ERD data block read from a DSD.
class CEventsOfERD {
public:
    uint32_t ErdNumber = 0; // 24-bit
    int32_t BlockStart = 0; // byte address of the first word
    int32_t BlockEnd = 0;   // byte address just past the block
    // One element per event word in address order: the event word in the low 32 bits, the
    // mark number in the high 32 bits (0 until a mark number word is attached, and for events
    // of other types).
    std::vector<int64_t> Events;

    static uint32_t word(int64_t element) { return uint32_t(uint64_t(element)); }
    static uint32_t mark(int64_t element) { return uint32_t(uint64_t(element) >> 32); }
};

// Adds text to the list unless it holds it already.
void addUnique(QStringList& list, const QString& text);

// The block table as the download reads it, one table page at a time: up to n blocks, each
// valid and starting where the one before it ended; entries that break the chain are dropped.
// With collectErds, the ERD number of every entry looked at is a candidate, dropped or not.
class BlockTableScan {
public:
    BlockTableScan(int n, bool collectErds) : n_(n), collectErds_(collectErds) {}
    void addPage(const Page& page);

    std::vector<CEventsOfERD>& blocks() { return blocks_; }
    const QStringList& erdCandidates() const { return erds_; }
    // Where the data scan stops: the end of the last block (0 without blocks).
    int end() const { return blocks_.empty() ? 0 : blocks_.back().BlockEnd; }

private:
    int n_;
    bool collectErds_;
    std::vector<CEventsOfERD> blocks_;
    QStringList erds_;
};

// Assigns the words of the data area, page by page in address order, to the blocks: a zero
// word is skipped; the first nonzero word after a mark touch is its mark number; any other
// word inside a block is an event of that block's ERD. A pending mark touch carries over
// from page to page.
class DataScan {
public:
    DataScan(std::vector<CEventsOfERD>& blocks, bool collectMarks)
        : blocks_(blocks), collectMarks_(collectMarks) {}
    void addPage(int page, const Page& bytes);

    int eventsRead() const { return eventsRead_; }
    const QStringList& markCandidates() const { return marks_; }

private:
    CEventsOfERD* blockAt(int address);

    std::vector<CEventsOfERD>& blocks_;
    bool collectMarks_;
    int64_t* pending_ = nullptr;
    int eventsRead_ = 0;
    QStringList marks_;
};

// The mark search's own reading: every mark touch below the scan end yields the next
// nonzero word as a candidate, whatever block it lies in.
class MarkScan {
public:
    explicit MarkScan(int end) : end_(end) {}
    void addPage(int page, const Page& bytes);
    const QStringList& candidates() const { return marks_; }

private:
    int end_;
    bool pending_ = false;
    QStringList marks_;
};

// The scan end of the mark search from the table pages read: the end of the last non-empty
// entry (0 for a zero descriptor), -1 when there is none.
int markScanEnd(const std::vector<Page>& tablePages);

} // namespace kordan::dsd
