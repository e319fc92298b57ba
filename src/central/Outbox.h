#pragma once

// What of the local store has reached the central store, kept in the local store itself in
// tables of their own (created when a central store is first set up, so a store that never
// sent stays as it was).
//
// Events: the events table's rowid is the high-water mark. New rows get a rowid above every
// row present, so while the row at the mark is still there, everything unsent lies above
// it. A rowid can be used again only after the rows at and above the mark were deleted; a
// trigger on the events table notes any such deletion (and any update of an event) and the
// next round then sends every event again. The marked row's own content is kept too: should
// the rows ever be renumbered (VACUUM may do so for tables without an INTEGER PRIMARY KEY),
// the row at the mark no longer matches and again everything is sent. Sending again is
// harmless: the central store keeps a row sent twice once.
//
// Registers: a copy of every register row as last confirmed; rows that differ from it (new
// or edited) are the ones to send.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3_value;

namespace kordan::store {
class Database;
}

namespace kordan::central {

struct ValueFree {
    void operator()(sqlite3_value* v) const;
};
using LocalValue = std::unique_ptr<sqlite3_value, ValueFree>;

// What one round hands to the network: COPY text-form lines, UTF-8.
struct SendPayload {
    QString site;
    QByteArray events;    // erd, mark, date yyyy-mm-dd, time hh:mm:ss
    QByteArray registers; // kind (0 marks, 1 ERDs), number, text (\N for none)
    int eventCount = 0;
    int registerCount = 0;
};

struct OutboxBatch {
    SendPayload payload;
    QString target;       // the server it was read for
    qint64 fromRowid = 0; // the mark this batch continues
    qint64 lastRowid = 0; // the highest rowid read; fromRowid when no event was read
    QByteArray anchor;    // the content of the row at lastRowid as read
    int unreadable = 0;   // events skipped: their date or time is not a real one
    struct RegisterRow {
        int kind;
        LocalValue number, text;
    };
    std::vector<RegisterRow> registerRows;

    bool empty() const { return payload.eventCount == 0 && payload.registerCount == 0; }
};

struct OutboxState {
    bool ok = false;
    QString error;         // the library's text when !ok
    qint64 waiting = 0;    // events not yet confirmed
    QDateTime lastSuccess; // the last confirmed sending (UTC); invalid when never
};

struct OutboxRead {
    bool ok = false;
    QString error;
    OutboxBatch batch;
};

class Outbox {
public:
    // The bookkeeping tables are in this store.
    static bool present(store::Database& db);
    // Creates them (and the triggers) when missing; the library's result code.
    static int enable(store::Database& db);

    // How many events wait and when sending last succeeded. Starts everything again where
    // the mark cannot be trusted, or when the site or the target changed.
    static OutboxState state(store::Database& db, const QString& site, const QString& target);

    // The next events after the mark (at most limit) and every register row not yet sent.
    // after, when not negative, reads on after that rowid instead (the batch after one still
    // on its way; it can be confirmed only once that one was).
    static OutboxRead next(store::Database& db, const QString& site, const QString& target,
                           int limit, qint64 after = -1);

    // Remembers a batch the server's COMMIT confirmed. Nothing moves when the mark changed
    // meanwhile (everything is being sent again). False, with the library's text, on failure.
    static bool confirm(store::Database& db, const OutboxBatch& batch, const QDateTime& now,
                        QString* error = nullptr);
};

} // namespace kordan::central
