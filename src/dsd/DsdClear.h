#pragma once

#include "dsd/DsdLayout.h"

#include <span>

namespace kordan {
class Progress;
namespace store {
struct OperationContext;
} // namespace store
} // namespace kordan

namespace kordan::dsd {

class DsdMemory;

// The page writes of a clearing, for the progress: page 0 with block count 0, pages 1 to 3,
// page 0 cleared.
inline constexpr int ClearingSteps = ServicePages + 1;

enum class Clearing {
    Done,       // the service area holds the cleared image
    NotStarted, // nothing was written: the DSD holds its blocks as before
    Unfinished, // the block count is 0, the rest of the table not yet cleared
};

// Overwrites the service area and stops at the first page that cannot be read or written;
// the progress advances by one per page write attempted. Page 0 is written first with its
// block count 0 and its entries as they are (page0, or read from the DSD when not given), so
// that from then on the DSD holds no block while its page 0 shows that the clearing has not
// finished; then pages 1 to 3 are zeroed, and last page 0 gets the cleared image.
Clearing clearDsd(DsdMemory& memory, Progress& progress, const Page* page0 = nullptr);

// Page 0 (its 32 bytes) of a clearing that did not finish: the block count is 0 while an
// entry still describes a block. A cleared page 0 and a never used one hold no such entry.
bool clearingUnfinished(std::span<const uint8_t, PageSize> page0);

// Clearing by the button, with its report in the log. The caller has started the progress
// with ClearingSteps steps.
Clearing clearCommand(DsdMemory& memory, store::OperationContext& c);

} // namespace kordan::dsd
