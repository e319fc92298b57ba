#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <sqlite3.h>

namespace kordan::bench {

// A store file written for a benchmark as the program and the devices write it (Windows-1251
// texts, dates dd.mm.yyyy), fast: no journal, no syncing, every row in one transaction that
// commit() ends. The first failure stops the rest; ok() and error() tell of it.
class BulkStore {
public:
    explicit BulkStore(const QString& path) {
        ok_ = sqlite3_open(path.toUtf8().constData(), &db_) == SQLITE_OK &&
              sqlite3_exec(db_,
                           "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                           "CREATE TABLE marks(num_mark PRIMARY KEY UNIQUE, location TEXT);"
                           "CREATE TABLE erd(num_erd PRIMARY KEY UNIQUE, holder TEXT);"
                           "CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, "
                           "event_date NOT NULL, event_time NOT NULL, PRIMARY KEY (event_erd, "
                           "event_mark, event_date, event_time));"
                           "BEGIN;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~BulkStore() {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    BulkStore(const BulkStore&) = delete;
    BulkStore& operator=(const BulkStore&) = delete;

    // The statement row() runs from now on.
    void use(const char* sql) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        ok_ = ok_ && sqlite3_prepare_v2(db_, sql, -1, &st_, nullptr) == SQLITE_OK;
    }
    // Runs the statement with the texts bound in order; the rows it added (none for a row
    // ignored).
    int row(std::initializer_list<QByteArray> values) { return step(values); }
    // Runs sql once for each of count rows that values(i) gives.
    void insert(const char* sql, int count, const std::function<QList<QByteArray>(int)>& values) {
        use(sql);
        for (int i = 0; ok_ && i < count; ++i)
            step(values(i));
    }
    bool commit() {
        sqlite3_finalize(st_);
        st_ = nullptr;
        return ok_ = ok_ && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    bool ok() const { return ok_; }
    const char* error() const { return sqlite3_errmsg(db_); }

private:
    template <class Texts> int step(const Texts& values) {
        if (!ok_)
            return 0;
        int c = 1;
        for (const QByteArray& v : values)
            sqlite3_bind_text(st_, c++, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        ok_ = sqlite3_step(st_) == SQLITE_DONE;
        sqlite3_reset(st_);
        return ok_ ? sqlite3_changes(db_) : 0;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    bool ok_ = false;
};

} // namespace kordan::bench
