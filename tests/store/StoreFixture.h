#pragma once

// Stores made byte by byte for the tests, through the SQLite C API directly, so that the
// program's own wrapper and codec are not used to make what they are tested against.
#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <vector>

struct sqlite3;

namespace kordan::test {

class RawDb {
public:
    explicit RawDb(const QString& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const char* sql);
    // Runs sql with values bound as raw text bytes, in order.
    void run(const char* sql, std::initializer_list<QByteArray> values);
    // Every row of sql, every column as raw bytes.
    std::vector<std::vector<QByteArray>> rows(const char* sql);

private:
    sqlite3* db_ = nullptr;
};

// The three tables of a store.
void createTables(RawDb& db);

// A store file at path with the tables and the given rows; texts are raw bytes.
struct FixtureRow {
    QByteArray a, b;
};
struct FixtureEvent {
    QByteArray erd, mark, date, time;
};
void makeStore(const QString& path, const std::vector<FixtureRow>& marks,
               const std::vector<FixtureRow>& erds, const std::vector<FixtureEvent>& events = {});

QByteArray fileBytes(const QString& path);

} // namespace kordan::test
