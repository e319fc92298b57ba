#pragma once

// The record area of the SynchroClock with memory: the ERDs it has met, one 4-byte slot
// each in its 16 memory pages (slot k at address 4 k). A slot holds the ERD number in bytes
// 0-2, least significant first; 0 marks an empty slot; byte 3 is not looked at.
#include "devices/DeviceMemory.h"
#include "store/RegisterUpdate.h"

#include <QStringList>
#include <span>

namespace kordan {
class Progress;
namespace store {
struct OperationContext;
} // namespace store
} // namespace kordan

namespace kordan::devices {

constexpr int RecordPages = 16;
constexpr int SlotsPerPage = 8;
constexpr int SlotSize = 4;

// Record pages the search reads for the touch counter n: one more than n div 8 (the page
// of the next free slot), all 16 from 120 records on.
int recordPagesToRead(int n);

// Appends the ERD number texts of the page's non-empty slots, in address order, to
// candidates unless it holds them already.
void collectErdNumbers(std::span<const uint8_t, PageSize> page, QStringList& candidates);

struct ErdSearchResult {
    bool read = false; // every page that had to be read was read
    int pagesRead = 0;
    store::RegisterUpdateResult counts; // found, added, errors; all 0 when not read
};

// The ERD search: reads the record pages for n, runs the ERD register update with the
// numbers found and appends the outcome to the log's last line as it stands when the search
// starts. The progress advances by one per page tried. Nothing is added when a page cannot
// be read.
ErdSearchResult findErdNumbers(const Device& d, store::OperationContext& c, int n);

// The clearing: zeroes the 16 record pages, then the touch counter in the register page.
// The first failed write ends it (later pages and the counter stay as they were). The
// progress advances by one per write (ClearingWrites in all); the marker, the reset request
// and the clock stay.
bool clearRecords(const Device& d, Progress& progress);
constexpr int ClearingWrites = RecordPages + 1;

// The search as a command of its own: title, step line, wait window, outcome, final line.
// Without the main store open it reads nothing. Returns whether it succeeded.
bool findErdCommand(const Device& d, store::OperationContext& c, int n);

// The clearing as a command of its own; with no records it does not touch the device.
bool clearCommand(const Device& d, store::OperationContext& c, int n);

} // namespace kordan::devices
