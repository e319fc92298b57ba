#pragma once

#include <QDate>
#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace kordan::bench {

// What SQLite alone takes for a statement over a period: the statement prepared on the store
// file, the period's first and last day bound as its two parameters, every row stepped with
// its first `columns` columns read. Returns the rows.
inline int selectAlone(const QString& path, const char* statement, const QDate& first,
                       const QDate& last, int columns) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, statement, -1, &st, nullptr);
    const QByteArray a = first.toString("yyyy-MM-dd").toLatin1();
    const QByteArray b = last.toString("yyyy-MM-dd").toLatin1();
    sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

} // namespace kordan::bench
