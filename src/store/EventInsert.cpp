/*
 * Stores downloaded events with one INSERT prepared at construction, putting each call's rows in
 * one transaction. The statement is initialised through writingThrough, so synchronous FULL is set
 * before it is prepared.
 */
#include "store/EventInsert.h"

#include <sqlite3.h>

namespace kordan::store {

namespace {

Database& writingThrough(Database& db) {
    db.exec("PRAGMA synchronous=FULL;");
    return db;
}

} // namespace

EventInsert::EventInsert(Database& db) : db_(db), insert_(writingThrough(db), InsertEvent) {}

InsertOutcome EventInsert::insert(const std::vector<EventRow>& rows) {
    InsertOutcome out;
    if (!insert_.prepared()) {
        out.result = insert_.prepareResult();
        out.error = db_.errorText();
        return out;
    }
    Transaction tx(db_);
    if (!tx.begun()) {
        out.result = tx.beginResult();
        out.error = db_.errorText();
        return out;
    }
    for (const EventRow& e : rows) {
        insert_.reset();
        // The result stays SQLITE_MISUSE when a bind fails, such as a field with no Windows-1251
        // form.
        int rc = SQLITE_MISUSE;
        if (insert_.bind(1, e.erd) && insert_.bind(2, e.mark) && insert_.bind(3, e.date) &&
            insert_.bind(4, e.time))
            rc = insert_.step();
        if (rc != SQLITE_DONE) {
            // SQLITE_ROW is not an error code, so it is reported as SQLITE_MISUSE.
            out.result = rc == SQLITE_ROW ? SQLITE_MISUSE : rc;
            out.error = db_.errorText();
            insert_.reset();
            tx.rollback();
            return out;
        }
    }
    insert_.reset();
    out.result = tx.commit();
    out.committed = out.result == SQLITE_OK;
    if (!out.committed)
        out.error = db_.errorText();
    return out;
}

} // namespace kordan::store
