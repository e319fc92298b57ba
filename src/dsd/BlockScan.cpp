/*
 * Turns DSD pages into ERD blocks and event lists. BlockTableScan chains table entries into
 * blocks; DataScan then files each nonzero data word under the block whose address range holds it
 * and attaches mark numbers; MarkScan gathers mark numbers below a scan end whatever block they
 * lie in. Each scan is fed pages in address order and keeps its state from page to page.
 */
#include "dsd/BlockScan.h"

#include "store/NumberText.h"

namespace kordan::dsd {

void addUnique(QStringList& list, const QString& text) {
    if (!list.contains(text))
        list.append(text);
}

void BlockTableScan::addPage(const Page& page) {
    for (int i = 0; i < EntriesPerPage; ++i) {
        // Once n blocks are held, the remaining entries are not decoded at all, not even for ERD
        // candidates.
        if (int(blocks_.size()) >= n_)
            return;
        const Entry e = decodeEntry(
            std::span<const uint8_t, EntrySize>(&page[size_t(EntrySize * i)], EntrySize));
        if (e.empty())
            continue;
        if (collectErds_)
            addUnique(erds_, store::erdNumber(e.erd));
        if (e.valid() && (blocks_.empty() || e.start == blocks_.back().BlockEnd))
            blocks_.push_back(CEventsOfERD{e.erd, e.start, e.end, {}});
    }
}

CEventsOfERD* DataScan::blockAt(int address) {
    for (CEventsOfERD& b : blocks_)
        if (b.BlockStart <= address && address < b.BlockEnd)
            return &b;
    return nullptr;
}

void DataScan::addPage(int page, const Page& bytes) {
    for (int i = 0; i < WordsPerPage; ++i) {
        const int address = PageSize * page + WordSize * i;
        const uint32_t word = le32(&bytes[size_t(WordSize * i)]);
        if (word == 0)
            continue;
        if (pending_) {
            *pending_ |= int64_t(uint64_t(word) << 32);
            pending_ = nullptr;
            if (collectMarks_)
                addUnique(marks_, store::markWordText(word));
            continue;
        }
        CEventsOfERD* block = blockAt(address);
        if (!block)
            continue;
        block->Events.push_back(int64_t(word));
        ++eventsRead_;
        if (eventType(word) == MarkTouch)
            pending_ = &block->Events.back();
    }
}

void MarkScan::addPage(int page, const Page& bytes) {
    for (int i = 0; i < WordsPerPage; ++i) {
        const int address = PageSize * page + WordSize * i;
        const uint32_t word = le32(&bytes[size_t(WordSize * i)]);
        if (word == 0)
            continue;
        if (pending_) {
            addUnique(marks_, store::markWordText(word));
            pending_ = false;
        } else if (address < end_ && eventType(word) == MarkTouch) {
            // Only touches below end_ open a pending mark; the word after one is taken even when
            // it lies at or past end_.
            pending_ = true;
        }
    }
}

int markScanEnd(const std::vector<Page>& tablePages) {
    int end = -1;
    for (const Page& page : tablePages)
        for (int i = 0; i < EntriesPerPage; ++i) {
            const Entry e = decodeEntry(
                std::span<const uint8_t, EntrySize>(&page[size_t(EntrySize * i)], EntrySize));
            if (!e.empty())
                end = e.descriptor == 0 ? 0 : e.end;
        }
    return end;
}

} // namespace kordan::dsd
