/*
 * Records in the local SQLite store what the central store has confirmed, and reads the next batch
 * to send. central_sent holds one row (id 1): the site and target it applies to, the last sent
 * rowid, an anchor copy of that event's content and a resend flag that triggers set.
 * central_registers holds the register rows already confirmed. next reads the events past the
 * mark, plus the register rows not yet confirmed, inside one savepoint and turns them into COPY
 * text; confirm later moves the mark and records the registers. Whenever site, target, anchor or
 * the resend flag disagree, the mark drops back to zero and all events go again.
 */
#include "central/Outbox.h"

#include "central/PgConnection.h"
#include "store/Cp1251.h"
#include "store/Database.h"

#include <QDate>
#include <sqlite3.h>

namespace kordan::central {

namespace {

// CHECK (id = 1) allows one mark row only. Deleting the marked event or any later one, or updating
// any event, sets resend, so currentMark starts over on its next call; while central_sent has no
// row, the deletion trigger's condition is NULL and it does nothing.
const char* const CreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS central_sent(id INTEGER PRIMARY KEY CHECK (id = 1), "
    "site TEXT NOT NULL, target TEXT NOT NULL, last_rowid INTEGER NOT NULL, anchor BLOB, "
    "resend INTEGER NOT NULL DEFAULT 0, last_success TEXT);",
    "CREATE TABLE IF NOT EXISTS central_registers(kind INTEGER NOT NULL, number NOT NULL, "
    "text, PRIMARY KEY (kind, number));",
    "CREATE TRIGGER IF NOT EXISTS central_events_deleted AFTER DELETE ON events "
    "WHEN OLD.rowid >= (SELECT last_rowid FROM central_sent WHERE id = 1) "
    "BEGIN UPDATE central_sent SET resend = 1 WHERE id = 1; END;",
    "CREATE TRIGGER IF NOT EXISTS central_events_updated AFTER UPDATE ON events "
    "BEGIN UPDATE central_sent SET resend = 1 WHERE id = 1; END;",
};

// The content of one event row, types included, as one text to compare.
#define KORDAN_EVENT_ANCHOR                                                                        \
    "quote(event_erd)||','||quote(event_mark)||','||quote(event_date)||','||quote(event_time)"

// Owns one prepared statement; after a failed prepare st_ is null and step returns SQLITE_MISUSE,
// so run and the read loops report failure.
class Query {
public:
    Query(store::Database& db, const char* sql) : db_(db.handle()) {
        if (sqlite3_prepare_v2(db_, sql, -1, &st_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st_);
            st_ = nullptr;
        }
    }
    ~Query() { sqlite3_finalize(st_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return st_ != nullptr; }
    void bind(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
    void bind(int i, const QByteArray& v) {
        // A null QByteArray binds NULL, so a batch without an anchor stores NULL rather than an
        // empty blob.
        if (v.isNull())
            sqlite3_bind_null(st_, i);
        else
            sqlite3_bind_blob(st_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bindText(int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        // The UTF-8 copy is local, so SQLITE_TRANSIENT makes SQLite keep its own copy of the
        // bytes.
        sqlite3_bind_text(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    // Binds the value with its original storage type, as read from the registers.
    void bind(int i, const LocalValue& v) { sqlite3_bind_value(st_, i, v.get()); }
    int step() { return st_ ? sqlite3_step(st_) : SQLITE_MISUSE; }
    void reset() { sqlite3_reset(st_); }
    // Runs a statement that returns no rows.
    bool run() { return step() == SQLITE_DONE; }
    qint64 integer(int c) const { return sqlite3_column_int64(st_, c); }
    QByteArray bytes(int c) const {
        const void* p = sqlite3_column_blob(st_, c);
        // SQLite returns a null pointer for NULL and also for a zero-length blob, so both become a
        // null QByteArray.
        return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st_, c))
                 : QByteArray();
    }
    const char* raw(int c, int& size) const {
        // Null for a NULL column; the pointer stays valid only until the next step or reset.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
        size = sqlite3_column_bytes(st_, c);
        return p;
    }
    LocalValue value(int c) const {
        // The duplicate is independent of the statement and outlives it inside OutboxBatch.
        return LocalValue(sqlite3_value_dup(sqlite3_column_value(st_, c)));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Local text (Windows-1251) into COPY's UTF-8 text form; plain ASCII is copied as it is.
void appendLocalText(QByteArray& line, const char* p, int size) {
    // Text that is all ASCII is identical in Windows-1251 and UTF-8, so only other text is decoded
    // and encoded again.
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(p[i]) < 0x80;
    if (ascii) {
        appendCopyField(line, p, size);
        return;
    }
    const QByteArray utf8 = store::cp1251::decode(p, size).toUtf8();
    appendCopyField(line, utf8.constData(), utf8.size());
}

// Reads n decimal digits: "07" gives 7; any other character, as in "7a", gives -1.
int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "dd.mm.yyyy" into "yyyy-mm-dd"; false when it names no real day.
bool appendDate(QByteArray& line, const char* p, int size) {
    if (!p || size != 10)
        return false;
    const int d = digits(p, 2), m = digits(p + 3, 2), y = digits(p + 6, 4);
    // y < 1 rejects year 0000 as well as the -1 of a non-digit; QDate::isValid rejects day 30 of
    // month 02.
    if (d < 0 || m < 0 || y < 1 || !QDate::isValid(y, m, d))
        return false;
    line.append(p + 6, 4).append('-').append(p + 3, 2).append('-').append(p, 2);
    return true;
}

// "hh:nn", seconds optional, into "hh:nn:ss"; false when it is no time of day.
bool appendTime(QByteArray& line, const char* p, int size) {
    if (!p || (size != 5 && size != 8))
        return false;
    const int h = digits(p, 2), n = digits(p + 3, 2), s = size == 8 ? digits(p + 6, 2) : 0;
    // "07:05" becomes "07:05:00" and "07:05:09" stays as it is; hour 24, minute 60 or a missing
    // colon fail.
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || p[2] != ':' ||
        (size == 8 && p[5] != ':'))
        return false;
    line.append(p, 5).append(size == 8 ? QByteArray(p + 5, 3) : QByteArray(":00"));
    return true;
}

struct Mark {
    bool ok = false;
    qint64 rowid = 0;
};

// The rowid after which events are still to be sent, starting everything again where the
// mark cannot be trusted. Runs inside the caller's savepoint.
Mark currentMark(store::Database& db, const QString& site, const QString& target) {
    Mark m;
    // Creates the tables and triggers when missing, so the first call on a fresh store works.
    if (Outbox::enable(db) != SQLITE_OK)
        return m;
    // Reads the stored mark together with the current content of the marked event and the largest
    // rowid, so both can be compared in one step.
    Query read(db, "SELECT site, target, last_rowid, anchor, resend, "
                   "(SELECT " KORDAN_EVENT_ANCHOR " FROM events WHERE rowid = last_rowid), "
                   "(SELECT max(rowid) FROM events) FROM central_sent WHERE id = 1;");
    const int rc = read.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return m;
    const bool known = rc == SQLITE_ROW;
    const bool sameTarget =
        known && read.bytes(0) == site.toUtf8() && read.bytes(1) == target.toUtf8();
    const qint64 last = known ? read.integer(2) : 0;
    // Rowids past the largest number are handed out at random: no mark can hold then.
    const bool trusted = sameTarget && read.integer(4) == 0 &&
                         read.integer(6) < std::numeric_limits<qint64>::max() &&
                         (last == 0 || read.bytes(3) == read.bytes(5));
    // Trusted only when site and target match, resend is clear, rowids are not exhausted, and
    // either nothing was sent or the marked event still has the stored content; a deleted marked
    // row gives NULL, which differs from the anchor.
    if (trusted) {
        m.ok = true;
        m.rowid = last;
        return m;
    }
    // INSERT OR REPLACE creates the row on first use; last_success is kept, and the reset survives
    // only if the caller releases its savepoint.
    Query reset(db, "INSERT OR REPLACE INTO central_sent(id, site, target, last_rowid, anchor, "
                    "resend, last_success) VALUES(1, ?1, ?2, 0, NULL, 0, "
                    "(SELECT last_success FROM central_sent WHERE id = 1));");
    reset.bindText(1, site);
    reset.bindText(2, target);
    if (!reset.run())
        return m;
    // Registers are forgotten only for a new site or target; a resend to the same target starts
    // the events again but keeps the confirmed registers.
    if (!sameTarget && !Query(db, "DELETE FROM central_registers;").run())
        return m;
    m.ok = true;
    return m;
}

// Nests inside or outside a transaction; unless release is called, the destructor undoes
// everything done since the savepoint, so an early return leaves the store unchanged.
class Savepoint {
public:
    explicit Savepoint(store::Database& db)
        : db_(db), ok_(db.exec("SAVEPOINT central;") == SQLITE_OK) {}
    ~Savepoint() {
        if (ok_ && !done_) {
            // ROLLBACK TO keeps the savepoint open, so RELEASE must follow to remove it.
            db_.exec("ROLLBACK TO central;");
            db_.exec("RELEASE central;");
        }
    }
    bool ok() const { return ok_; }
    bool release() {
        done_ = true;
        return db_.exec("RELEASE central;") == SQLITE_OK;
    }

private:
    store::Database& db_;
    bool ok_;
    bool done_ = false;
};

QString errorOf(store::Database& db) {
    return db.errorText();
}

} // namespace

void ValueFree::operator()(sqlite3_value* v) const {
    sqlite3_value_free(v);
}

// Only looks for central_sent and creates nothing, unlike enable.
bool Outbox::present(store::Database& db) {
    Query q(db,
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'central_sent';");
    return q.step() == SQLITE_ROW && q.integer(0) > 0;
}

// IF NOT EXISTS makes repeated calls harmless; stops at the first failing statement and returns
// its code.
int Outbox::enable(store::Database& db) {
    for (const char* sql : CreateStatements)
        if (const int rc = db.exec(sql); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

OutboxState Outbox::state(store::Database& db, const QString& site, const QString& target) {
    OutboxState s;
    Savepoint sp(db);
    const Mark mark = sp.ok() ? currentMark(db, site, target) : Mark{};
    // The count includes events that next will skip as unreadable.
    Query q(db, "SELECT (SELECT count(*) FROM events WHERE rowid > ?1), "
                "(SELECT last_success FROM central_sent WHERE id = 1);");
    q.bind(1, mark.rowid);
    // On any failure the savepoint's destructor undoes a mark reset made by currentMark.
    if (!mark.ok || q.step() != SQLITE_ROW) {
        s.error = errorOf(db);
        return s;
    }
    s.waiting = q.integer(0);
    // A NULL last_success gives an empty text and so an invalid QDateTime.
    s.lastSuccess = QDateTime::fromString(QString::fromUtf8(q.bytes(1)), Qt::ISODate);
    s.ok = sp.release();
    if (!s.ok)
        s.error = errorOf(db);
    return s;
}

OutboxRead Outbox::next(store::Database& db, const QString& site, const QString& target, int limit,
                        qint64 after) {
    OutboxRead out;
    OutboxBatch& b = out.batch;
    b.payload.site = site;
    b.target = target;
    // One snapshot: the events, the content of the last one read and the registers.
    Savepoint sp(db);
    const Mark mark = sp.ok() ? currentMark(db, site, target) : Mark{};
    if (!mark.ok) {
        out.error = errorOf(db);
        return out;
    }
    // A non-negative after starts past that rowid instead of the stored mark: with the mark at 100
    // and after = 120, rows from 121 are read.
    b.fromRowid = b.lastRowid = after >= 0 ? after : mark.rowid;
    Query events(db, "SELECT rowid, event_erd, event_mark, event_date, event_time FROM events "
                     "WHERE rowid > ?1 ORDER BY rowid LIMIT ?2;");
    events.bind(1, b.fromRowid);
    events.bind(2, qint64(limit));
    QByteArray& data = b.payload.events;
    int rc;
    while ((rc = events.step()) == SQLITE_ROW) {
        // The mark passes unreadable rows too, so once confirmed they are never read again.
        b.lastRowid = events.integer(0);
        const qsizetype start = data.size();
        int n[4];
        const char* v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = events.raw(c + 1, n[c]);
        appendLocalText(data, v[0], n[0]);
        data += '\t';
        appendLocalText(data, v[1], n[1]);
        data += '\t';
        // A NULL erd or mark makes the row unreadable as well.
        bool readable = v[0] && v[1] && appendDate(data, v[2], n[2]);
        if (readable) {
            data += '\t';
            readable = appendTime(data, v[3], n[3]);
        }
        if (!readable) {
            // Removes the half-written line, so the COPY text holds only whole rows.
            data.truncate(start);
            ++b.unreadable;
            continue;
        }
        data += '\n';
        ++b.payload.eventCount;
    }
    if (rc != SQLITE_DONE) {
        out.error = errorOf(db);
        return out;
    }
    // An empty batch keeps a null anchor, and confirm then leaves the mark where it is.
    if (b.lastRowid != b.fromRowid) {
        Query anchor(db, "SELECT " KORDAN_EVENT_ANCHOR " FROM events WHERE rowid = ?1;");
        anchor.bind(1, b.lastRowid);
        if (anchor.step() != SQLITE_ROW) {
            out.error = errorOf(db);
            return out;
        }
        b.anchor = anchor.bytes(0);
    }
    // Compound operators apply left to right, so the last EXCEPT acts on the union and removes
    // only kind 1 rows; EXCEPT also drops duplicate rows. A register whose text changed since its
    // confirmation is sent again.
    Query regs(db, "SELECT 0, num_mark, location FROM marks WHERE num_mark IS NOT NULL "
                   "EXCEPT SELECT kind, number, text FROM central_registers WHERE kind = 0 "
                   "UNION ALL "
                   "SELECT 1, num_erd, holder FROM erd WHERE num_erd IS NOT NULL "
                   "EXCEPT SELECT kind, number, text FROM central_registers WHERE kind = 1;");
    while ((rc = regs.step()) == SQLITE_ROW) {
        const int kind = int(regs.integer(0));
        QByteArray& r = b.payload.registers;
        r += kind == 0 ? "0\t" : "1\t";
        int size;
        const char* number = regs.raw(1, size);
        appendLocalText(r, number, size);
        r += '\t';
        if (const char* text = regs.raw(2, size))
            appendLocalText(r, text, size);
        else
            r += "\\N";
        r += '\n';
        // Keeps the original values, so confirm stores rows that the EXCEPT above will match
        // exactly.
        b.registerRows.push_back({kind, regs.value(1), regs.value(2)});
        ++b.payload.registerCount;
    }
    if (rc != SQLITE_DONE || !sp.release()) {
        out.error = errorOf(db);
        return out;
    }
    out.ok = true;
    return out;
}

bool Outbox::confirm(store::Database& db, const OutboxBatch& batch, const QDateTime& now,
                     QString* error) {
    Savepoint sp(db);
    auto fail = [&] {
        if (error)
            *error = errorOf(db);
        return false;
    };
    if (!sp.ok())
        return fail();
    Query current(db, "SELECT last_rowid FROM central_sent WHERE id = 1 AND site = ?1 AND "
                      "target = ?2;");
    current.bindText(1, batch.payload.site);
    current.bindText(2, batch.target);
    const int rc = current.step();
    // No row for this site and target: the mark was reset for another one, so nothing is recorded,
    // yet the result is true.
    if (rc == SQLITE_DONE)
        return sp.release() || fail(); // sent for a site or server no longer set
    if (rc != SQLITE_ROW)
        return fail();
    // Moves only when the mark is still where the batch began: batch 100..120 with the mark at 100
    // sets it to 120, while a mark reset to 0 meanwhile records only last_success and the
    // registers.
    const bool markHolds = current.integer(0) == batch.fromRowid;
    // Ends the read, so the statement is no longer active during the updates below.
    current.reset();
    const bool moves = markHolds && batch.lastRowid != batch.fromRowid;
    Query mark(db, moves ? "UPDATE central_sent SET last_rowid = ?1, anchor = ?2, "
                           "last_success = ?3 WHERE id = 1;"
                         : "UPDATE central_sent SET last_success = ?3 WHERE id = 1;");
    if (moves) {
        mark.bind(1, batch.lastRowid);
        mark.bind(2, batch.anchor);
    }
    // Stored as UTC ISO text, which state parses back.
    mark.bindText(3, now.toUTC().toString(Qt::ISODate));
    if (!mark.run())
        return fail();
    Query reg(db, "INSERT OR REPLACE INTO central_registers(kind, number, text) "
                  "VALUES(?1, ?2, ?3);");
    for (const OutboxBatch::RegisterRow& r : batch.registerRows) {
        reg.bind(1, qint64(r.kind));
        reg.bind(2, r.number);
        reg.bind(3, r.text);
        if (!reg.run())
            return fail();
        // Reset before the next row is bound and run.
        reg.reset();
    }
    return sp.release() || fail();
}

} // namespace kordan::central
