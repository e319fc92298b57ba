#include "dsd/EventSave.h"

#include "dsd/BlockScan.h"
#include "dsd/EventDecode.h"
#include "store/Database.h"

#include <sqlite3.h>

namespace kordan::dsd {

void Period::widen(const QDateTime& moment) {
    if (!start || moment < *start)
        start = moment;
    if (!end || moment > *end)
        end = moment;
}

void Period::widen(const Period& other) {
    if (other.start)
        widen(*other.start);
    if (other.end)
        widen(*other.end);
}

BlockSaved saveBlock(store::Database& db, store::Statement& insert, const CEventsOfERD& block,
                     const QDateTime& epoch, const QDateTime& now) {
    BlockSaved saved;
    store::Transaction tx(db);
    if (!tx.begun()) {
        saved.result = tx.beginResult();
        saved.error = db.errorText();
        return saved;
    }
    Period period;
    for (int64_t element : block.Events) {
        const StoredEvent e = storedEvent(block.ErdNumber, element, epoch, now);
        if (!e.dated()) {
            ++saved.undated;
            continue;
        }
        insert.reset();
        int rc = SQLITE_MISUSE;
        if (insert.bind(1, e.erd) && insert.bind(2, e.mark) && insert.bind(3, e.date) &&
            insert.bind(4, e.time))
            rc = insert.step();
        if (rc != SQLITE_DONE) {
            saved.result = rc == SQLITE_ROW ? SQLITE_MISUSE : rc;
            saved.error = db.errorText();
            insert.reset();
            tx.rollback();
            return saved;
        }
        period.widen(e.moment);
    }
    insert.reset();
    saved.result = tx.commit();
    saved.committed = saved.result == SQLITE_OK;
    if (saved.committed) {
        saved.saved = int(block.Events.size()) - saved.undated;
        saved.period = period;
    } else {
        saved.error = db.errorText();
    }
    return saved;
}

} // namespace kordan::dsd
