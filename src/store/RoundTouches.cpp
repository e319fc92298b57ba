/*
 * Reads the events between two dates in one pass and reduces each row to a compact touch. The ERD
 * and mark become small ids into lists of distinct texts, the date becomes a Julian day and the
 * time becomes a minute of the day. fetchTouches prepares touchesStatement, binds both dates as
 * ISO text and steps through the rows, parsing date and time straight from the raw column bytes.
 * Rows whose date or time does not parse are only counted. The distinct ERD and mark bytes are
 * decoded from CP1251 once, after the last row.
 */
#include "store/RoundTouches.h"

#include "store/Cp1251.h"
#include "store/Database.h"
#include "store/StoreOpen.h"

#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kordan::store {

namespace {

// Lets unique_ptr finalize the statement on every return path, including the early return after a
// failed prepare.
struct Finalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, Finalize>;

// is_transparent together with std::equal_to<> lets find take a string_view, so no std::string is
// built for rows whose value has been seen before.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Raw column bytes, each distinct value numbered once, decoded at the end.
class Interned {
public:
    int id(std::string_view bytes) {
        if (auto it = ids_.find(bytes); it != ids_.end())
            return it->second;
        // Ids count up from 0 in first-seen order, and texts() keeps that order, so texts()[id] is
        // the text of that id.
        const int id = int(order_.size());
        order_.emplace_back(bytes);
        ids_.emplace(order_.back(), id);
        return id;
    }
    QStringList texts() const {
        QStringList out;
        out.reserve(qsizetype(order_.size()));
        for (const std::string& s : order_)
            out << cp1251::decode(s.data(), qsizetype(s.size()));
        return out;
    }

private:
    std::unordered_map<std::string, int, ViewHash, std::equal_to<>> ids_;
    std::vector<std::string> order_;
};

std::string_view column(sqlite3_stmt* st, int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    // A NULL column gives an empty view, which is interned like any other value.
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(st, c))) : std::string_view();
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A run of one or two digits at pos, or -1.
int digits(std::string_view s, size_t& pos) {
    int value = 0;
    const size_t start = pos;
    // Stops after two digits: "123" reads as 12 and leaves pos on the 3.
    while (pos < s.size() && pos - start < 2 && digit(s[pos]))
        value = value * 10 + (s[pos++] - '0');
    return pos == start ? -1 : value;
}

// "hh:nn", with seconds allowed after it, as the minute of the day; -1 when it is none.
int minuteOf(std::string_view s) {
    size_t pos = 0;
    const int hour = digits(s, pos);
    // For example, "7:05" and "07:05:30" both give 425, while "24:00", "07:5x" and "07:05:" give
    // -1.
    if (hour < 0 || hour > 23 || pos >= s.size() || s[pos++] != ':')
        return -1;
    const int minute = digits(s, pos);
    if (minute < 0 || minute > 59)
        return -1;
    if (pos < s.size()) {
        if (s[pos++] != ':')
            return -1;
        const int second = digits(s, pos);
        if (second < 0 || second > 59 || pos != s.size())
            return -1;
    }
    return hour * 60 + minute;
}

// "dd.mm.yyyy" as a Julian day, or 0.
qint64 dayOf(std::string_view s) {
    if (s.size() != 10 || s[2] != '.' || s[5] != '.')
        return 0;
    // The fields are day, month and year. Any non-digit gives 0, and so does a day that does not
    // exist in its month.
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!digit(s[i]))
            return 0;
    auto n = [&](size_t from, size_t count) {
        int v = 0;
        for (size_t i = from; i < from + count; ++i)
            v = v * 10 + (s[i] - '0');
        return v;
    };
    const QDate d(n(6, 4), n(3, 2), n(0, 2));
    return d.isValid() ? d.toJulianDay() : 0;
}

} // namespace

const char* touchesStatement() {
    // KORDAN_EVENT_DATE_KEY is spliced into the text by string-literal concatenation. Both bounds
    // are inclusive and are compared through julianday of the bound ISO dates.
    return "SELECT event_erd, event_mark, event_date, event_time FROM events "
           "WHERE " KORDAN_EVENT_DATE_KEY ">=julianday(?1) AND " KORDAN_EVENT_DATE_KEY
           "<=julianday(?2);";
}

TouchBatch fetchTouches(Database& db, const QDate& first, const QDate& last) {
    TouchBatch out;
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db.handle(), touchesStatement(), -1, &raw, nullptr);
    StatementHandle st(raw);
    if (prepared != SQLITE_OK) {
        out.failed = true;
        out.code = prepared;
        out.error = db.errorText();
        return out;
    }
    // julianday reads the ISO yyyy-MM-dd form. SQLITE_TRANSIENT makes the library copy the bytes,
    // so a and b do not have to outlive the binding.
    const QByteArray a = first.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray b = last.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    sqlite3_bind_text(raw, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);

    Interned erds, marks;
    char lastDate[10] = {};
    // lastDay stays in use for as long as the following rows carry the same 10 date bytes.
    qint64 lastDay = 0;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::string_view date = column(raw, 2);
        // Rows come mostly day by day: the date of the row before is parsed once.
        if (date.size() != 10 || std::memcmp(date.data(), lastDate, 10) != 0) {
            // A date that is not 10 bytes long is parsed on every row and clears the cached bytes;
            // dayOf gives 0 for it anyway.
            lastDay = dayOf(date);
            if (date.size() == 10)
                std::memcpy(lastDate, date.data(), 10);
            else
                std::memset(lastDate, 0, sizeof lastDate);
        }
        const int minute = minuteOf(column(raw, 3));
        // A row with a date or time that does not parse is counted in unreadable and left out, and
        // the read goes on.
        if (lastDay == 0 || minute < 0) {
            ++out.unreadable;
            continue;
        }
        // Ids are taken only for rows that are kept, so texts from unreadable rows never enter the
        // lists.
        out.touches.push_back({erds.id(column(raw, 0)), marks.id(column(raw, 1)), lastDay, minute});
    }
    // A failed step keeps the touches read so far and marks the batch as failed.
    if (rc != SQLITE_DONE) {
        out.failed = true;
        out.code = rc;
        out.error = db.errorText();
    }
    out.erds = erds.texts();
    out.marks = marks.texts();
    return out;
}

} // namespace kordan::store
