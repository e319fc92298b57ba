#pragma once

namespace kordan {
class OperationLog;
class Progress;
namespace store {
class Database;
class Register;
} // namespace store
} // namespace kordan

namespace kordan::dsd {

class DsdMemory;

// What a search of the DSD works with: it reads the memory, adds the new numbers to the
// register and reports in the log. The DSD is not changed.
struct SearchContext {
    DsdMemory& memory;
    store::Database& db;
    store::Register& reg;
    OperationLog& log;
    Progress& progress;
};

struct SearchResult {
    bool readOk = false;
    bool countHeld = true; // the block count fits the table of 20 entries
    int found = 0, added = 0, errors = 0;
};

// The ERD numbers of the block table's entries, up to N distinct numbers, valid blocks or not.
// Only entries 0 to 19 are looked at; a larger N ends the search with an error.
SearchResult findErds(SearchContext& c);

// The mark numbers that follow the mark touches of the data area, up to the end of the last
// non-empty entry of the block table.
SearchResult findMarks(SearchContext& c);

} // namespace kordan::dsd
