/*
 * Stores one block's events. Each element becomes texts, the undated ones are counted and left
 * out, and the rest go to a single insert call. The saved count and the period are reported only
 * when that insert committed. Period keeps the earliest and latest moments seen.
 */
#include "dsd/EventSave.h"

#include "dsd/BlockScan.h"
#include "dsd/EventDecode.h"
#include "store/EventInsert.h"

namespace kordan::dsd {

void Period::widen(const QDateTime& moment) {
    // An empty optional takes the first moment on both sides.
    if (!start || moment < *start)
        start = moment;
    if (!end || moment > *end)
        end = moment;
}

// An empty other leaves this period unchanged.
void Period::widen(const Period& other) {
    if (other.start)
        widen(*other.start);
    if (other.end)
        widen(*other.end);
}

BlockSaved saveBlock(store::EventInsert& insert, const CEventsOfERD& block, const QDateTime& epoch,
                     const QDateTime& now) {
    BlockSaved saved;
    std::vector<store::EventRow> rows;
    rows.reserve(block.Events.size());
    Period period;
    for (int64_t element : block.Events) {
        StoredEvent e = storedEvent(block.ErdNumber, element, epoch, now);
        if (!e.dated()) {
            ++saved.undated;
            continue;
        }
        // The period grows before the commit is known; it is copied out only after a commit.
        period.widen(e.moment);
        rows.push_back({std::move(e.erd), std::move(e.mark), std::move(e.date), std::move(e.time)});
    }
    // insert runs even when every event was undated and rows is empty.
    const store::InsertOutcome out = insert.insert(rows);
    saved.committed = out.committed;
    saved.result = out.result;
    saved.error = out.error;
    if (saved.committed) {
        // Example: 10 events with 2 undated give saved = 8.
        saved.saved = int(block.Events.size()) - saved.undated;
        saved.period = period;
    }
    return saved;
}

} // namespace kordan::dsd
