#pragma once

namespace kordan::store {
struct OperationContext;
} // namespace kordan::store

namespace kordan::dsd {

class DsdMemory;

struct SearchResult {
    bool readOk = false;
    bool countHeld = true; // the block count fits the table of 20 entries
    int found = 0, added = 0, errors = 0;
};

// Both searches read the memory, add the new numbers to their register and report in the log.
// The DSD is not changed.

// The ERD numbers of the block table's entries, up to N distinct numbers, valid blocks or not.
// Only entries 0 to 19 are looked at; a larger N ends the search with an error.
SearchResult findErds(DsdMemory& memory, store::OperationContext& c);

// The mark numbers that follow the mark touches of the data area, up to the end of the last
// non-empty entry of the block table.
SearchResult findMarks(DsdMemory& memory, store::OperationContext& c);

} // namespace kordan::dsd
