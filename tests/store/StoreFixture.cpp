/*
 * Builds and inspects test store files through the SQLite C API alone. RawDb owns one connection
 * for its lifetime: exec runs plain SQL, run prepares one statement and binds text values to it,
 * and rows reads back every column as bytes. makeStore opens the file, creates the three tables
 * and inserts the marks, ERD rows and events inside one transaction. Each failing SQLite call
 * throws std::runtime_error carrying the statement and SQLite's message.
 */
#include "StoreFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace kordan::test {

RawDb::RawDb(const QString& path) {
    // A missing file is created. A failed open throws, so no RawDb exists for a path that could
    // not be opened.
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

RawDb::~RawDb() {
    sqlite3_close(db_);
}

void RawDb::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
}

void RawDb::run(const char* sql, std::initializer_list<QByteArray> values) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    // SQLite numbers parameters from 1, so the first value fills the first ?.
    int i = 1;
    for (const QByteArray& v : values)
        sqlite3_bind_text(st, i++, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    // The statement is finalized before rc is checked, so it is freed whether or not the step
    // succeeded. Only SQLITE_DONE counts as success, so a statement that yields a row also throws.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
}

std::vector<std::vector<QByteArray>> RawDb::rows(const char* sql) {
    std::vector<std::vector<QByteArray>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    // Stepping stops at the first result other than SQLITE_ROW, whether that is done or an error,
    // and the rows read so far are returned.
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QByteArray> row;
        // A NULL column gives a null pointer and 0 bytes, so it reads as an empty array.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                             sqlite3_column_bytes(st, c));
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

void createTables(RawDb& db) {
    // The key columns declare no type, so SQLite keeps bound text exactly as the bytes given.
    db.exec("CREATE TABLE marks(num_mark PRIMARY KEY UNIQUE, location TEXT);");
    db.exec("CREATE TABLE erd(num_erd PRIMARY KEY UNIQUE, holder TEXT);");
    db.exec("CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL, "
            "event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, event_time));");
}

void makeStore(const QString& path, const std::vector<FixtureRow>& marks,
               const std::vector<FixtureRow>& erds, const std::vector<FixtureEvent>& events) {
    RawDb db(path);
    createTables(db);
    // The tables are already committed before BEGIN. A failing insert throws before COMMIT, and
    // the connection then closes with the transaction open, so the file keeps its tables but none
    // of the rows.
    db.exec("BEGIN;");
    for (const FixtureRow& m : marks)
        db.run("INSERT INTO marks VALUES(?,?);", {m.a, m.b});
    for (const FixtureRow& e : erds)
        db.run("INSERT INTO erd VALUES(?,?);", {e.a, e.b});
    for (const FixtureEvent& e : events)
        db.run("INSERT INTO events VALUES(?,?,?,?);", {e.erd, e.mark, e.date, e.time});
    db.exec("COMMIT;");
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as an empty array rather than an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace kordan::test
