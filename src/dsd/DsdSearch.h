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
    int found = 0, added = 0, errors = 0;
};

// The ERD numbers of the block table's entries, up to N distinct numbers, valid blocks or not.
SearchResult findErds(SearchContext& c);

// The mark numbers that follow the mark touches of the data area, up to the end of the last
// non-empty entry of the block table.
SearchResult findMarks(SearchContext& c);

} // namespace kordan::dsd
