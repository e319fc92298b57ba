/*
 * Stores routes in three tables (routes, route_marks, route_erds) and reads them back. loadRoutes
 * reads the route rows first and indexes them by id in a hash. It then appends each mark and ERD
 * row to its route, skipping list tables that do not exist, and sorts the result by name last.
 * saveRoute checks the route with routeProblem, then in one Transaction creates any missing
 * tables, inserts or updates the route row, replaces all of its list rows and commits; every
 * failure returns before the commit. deleteRoute removes the route row and its list rows in one
 * transaction, and all values are bound as text through run.
 */
#include "store/RouteStore.h"

#include "store/Cp1251.h"
#include "store/Database.h"
#include "store/RouteTexts.h"
#include "store/StoreTexts.h"

#include <QHash>
#include <algorithm>
#include <sqlite3.h>

namespace kordan::store {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Whole numbers travel as decimal text: the columns' INTEGER affinity stores them as
// integers, and a comparison with such a column reads the bound text as a number.
QString number(qint64 n) {
    return QString::number(n);
}

bool hasTable(Database& db, const char* name) {
    // Only type='table' is matched, so a view or index with the same name counts as absent.
    Statement st(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1;");
    st.bind(1, QString::fromLatin1(name));
    return st.step() == SQLITE_ROW;
}

// IF NOT EXISTS lets every save run these again without error once the tables exist. Marks are
// keyed by (route_id, position) to keep the walking order. ERDs are keyed by (route_id, num_erd),
// so the same ERD twice on one route would break the key. No foreign keys tie the lists to routes,
// so the list rows are deleted by hand.
const char* const CreateTables[] = {
    "CREATE TABLE IF NOT EXISTS routes(route_id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
    "ordered INTEGER NOT NULL, weekdays INTEGER NOT NULL, shift_start TEXT NOT NULL, shift_end "
    "TEXT NOT NULL, interval_min INTEGER NOT NULL);",
    "CREATE TABLE IF NOT EXISTS route_marks(route_id INTEGER NOT NULL, position INTEGER NOT "
    "NULL, num_mark TEXT NOT NULL, PRIMARY KEY(route_id, position));",
    "CREATE TABLE IF NOT EXISTS route_erds(route_id INTEGER NOT NULL, num_erd TEXT NOT NULL, "
    "PRIMARY KEY(route_id, num_erd));",
};

// Runs a statement with its values bound; the library's result code.
int run(Database& db, const char* sql, const QStringList& values) {
    Statement st(db, sql);
    // A statement that failed to prepare returns the prepare code and binds nothing.
    if (!st.prepared())
        return st.prepareResult();
    // Binding is 1-based: values[0] goes to ?1. A failed bind has no library code of its own, so
    // SQLITE_MISMATCH stands in for it.
    for (int i = 0; i < values.size(); ++i)
        if (!st.bind(i + 1, values[i]))
            return SQLITE_MISMATCH;
    const int rc = st.step();
    // Only the first step is taken, and a statement that yields a row also counts as success.
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// The id of an other route that already has this name (letter case ignored), or 0.
qint64 routeNamed(Database& db, const QString& name, qint64 except) {
    // Without the routes table, no other route can hold the name.
    if (!hasTable(db, "routes"))
        return 0;
    // Names are compared in Qt, not SQL, so letter case is ignored under Qt's Unicode rules.
    // SQLite's NOCASE only folds ASCII. Stored names are trimmed first, to match the trimmed name
    // the caller passes.
    Statement st(db, "SELECT route_id, name FROM routes;");
    while (st.step() == SQLITE_ROW) {
        const qint64 id = st.text(0).toLongLong();
        // except skips the route being edited, so saving it under its own name is not a clash.
        if (id != except && st.text(1).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return id;
    }
    return 0;
}

bool markRegistered(Database& db, const QString& mark) {
    Statement st(db, "SELECT 1 FROM marks WHERE num_mark=?1;");
    // The match is exact, and a failed bind counts as an unregistered mark.
    return st.bind(1, mark) && st.step() == SQLITE_ROW;
}

// Returns the first element that appears again later in the list. For {"A","B","A"}, i=0 finds "A"
// again at index 2. With no repeats it returns an empty string. The comparison is case-sensitive.
QString firstTwice(const QStringList& list) {
    for (int i = 0; i < list.size(); ++i)
        if (list.indexOf(list[i], i + 1) > i)
            return list[i];
    return {};
}

RouteSaved failed(Database& db, const char* sentence) {
    RouteSaved out;
    out.storeFailed = true;
    // ok stays false, and the library's error text fills %1 of the sentence.
    out.problem = text(sentence).arg(db.errorText());
    return out;
}

} // namespace

int minuteOfDay(const QString& time) {
    // Only the exact "hh:nn" layout passes, so "7:05" (length 4) gives -1.
    if (time.size() != 5 || time[2] != u':')
        return -1;
    for (int i : {0, 1, 3, 4})
        if (time[i] < u'0' || time[i] > u'9')
            return -1;
    const int hour = (time[0].unicode() - u'0') * 10 + (time[1].unicode() - u'0');
    const int minute = (time[3].unicode() - u'0') * 10 + (time[4].unicode() - u'0');
    // "22:30" gives 22*60+30 = 1350, while "24:00" and "12:60" give -1.
    return hour < 24 && minute < 60 ? hour * 60 + minute : -1;
}

int shiftMinutes(int start, int end) {
    // Start 1320 (22:00) and end 360 (06:00) give 360+1440-1320 = 480.
    return end > start ? end - start : end + 24 * 60 - start;
}

bool hasRouteTables(Database& db) {
    return hasTable(db, "routes");
}

RoutesRead loadRoutes(Database& db) {
    RoutesRead out;
    // A store without the routes table gives an empty list with failed left false.
    if (!hasRouteTables(db))
        return out;
    // Drops the routes already read, so the caller never sees a half-loaded list.
    auto fail = [&] {
        out.routes.clear();
        out.failed = true;
        out.error = db.errorText();
        return out;
    };
    // Maps route_id to an index in out.routes. The indexes stay valid because sorting waits until
    // every list is attached.
    QHash<qint64, size_t> byId;
    {
        Statement st(db, "SELECT route_id, name, ordered, weekdays, shift_start, shift_end, "
                         "interval_min FROM routes;");
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            Route r;
            // Columns are read as text and converted, so text that is not a number gives 0.
            r.id = st.text(0).toLongLong();
            r.name = st.text(1);
            r.ordered = st.text(2).toLongLong() != 0;
            // Bits beyond the seven weekdays are dropped.
            r.weekdays = int(st.text(3).toLongLong() & AllWeekdays);
            r.shiftStart = st.text(4);
            r.shiftEnd = st.text(5);
            // The clamp keeps the value from 0 to 1441. A stored 5000 reads as 1441, one more than
            // the longest shift of 1440, so routeProblem then rejects it as longer than the shift.
            r.intervalMinutes = int(std::clamp<qint64>(st.text(6).toLongLong(), 0, 24 * 60 + 1));
            byId.insert(r.id, out.routes.size());
            out.routes.push_back(std::move(r));
        }
        // The loop ends on DONE or on an error, and anything but DONE is an error.
        if (rc != SQLITE_DONE)
            return fail();
    }
    // The lists of another tool's store may lack a table: such a route has no marks or ERDs.
    const struct {
        const char* table;
        const char* sql;
        // A pointer to a member picks which list of Route receives the rows, so one loop serves
        // both tables.
        QStringList Route::*list;
    } lists[] = {
        {"route_marks", "SELECT route_id, num_mark FROM route_marks ORDER BY route_id, position;",
         &Route::marks},
        {"route_erds", "SELECT route_id, num_erd FROM route_erds ORDER BY route_id, num_erd;",
         &Route::erds},
    };
    for (const auto& l : lists) {
        if (!hasTable(db, l.table))
            continue;
        Statement st(db, l.sql);
        int rc;
        // Rows whose route_id matches no route read above are ignored. The ORDER BY keeps the mark
        // positions in walking order.
        while ((rc = st.step()) == SQLITE_ROW)
            if (auto it = byId.constFind(st.text(0).toLongLong()); it != byId.cend())
                (out.routes[*it].*l.list).append(st.text(1));
        if (rc != SQLITE_DONE)
            return fail();
    }
    // stable_sort keeps table order among names that differ only in letter case.
    std::stable_sort(out.routes.begin(), out.routes.end(), [](const Route& a, const Route& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// The checks run in a fixed order and the first that fails decides the message. Duplicates are
// reported before unregistered marks, and times are checked before the interval.
QString routeProblem(Database& db, const Route& route) {
    const QString name = route.name.trimmed();
    if (name.isEmpty())
        return text(texts::RouteNameEmpty);
    // A non-empty result from cp1251::unrepresentable blocks the save and is shown in the
    // sentence.
    if (const QString bad = cp1251::unrepresentable(name); !bad.isEmpty())
        return text(texts::NotRepresentable).arg(bad);
    if (routeNamed(db, name, route.id) != 0)
        return text(texts::RouteNameInUse).arg(name);
    if (route.marks.isEmpty())
        return text(texts::RouteNoMarks);
    if (const QString twice = firstTwice(route.marks); !twice.isEmpty())
        return text(texts::RouteMarkTwice).arg(twice);
    for (const QString& mark : route.marks)
        if (!markRegistered(db, mark))
            return text(texts::RouteMarkUnknown).arg(mark);
    if (const QString twice = firstTwice(route.erds); !twice.isEmpty())
        return text(texts::RouteErdTwice).arg(twice);
    // The ERDs are joined into one string so that one call checks them all; an empty list passes.
    if (const QString bad = cp1251::unrepresentable(route.erds.join(QString())); !bad.isEmpty())
        return text(texts::NotRepresentable).arg(bad);
    if ((route.weekdays & AllWeekdays) == 0)
        return text(texts::RouteNoWeekdays);
    // The time is trimmed before it is parsed, but the message shows it as the user entered it.
    const int start = minuteOfDay(route.shiftStart.trimmed());
    if (start < 0)
        return text(texts::RouteShiftStartBad).arg(route.shiftStart);
    const int end = minuteOfDay(route.shiftEnd.trimmed());
    if (end < 0)
        return text(texts::RouteShiftEndBad).arg(route.shiftEnd);
    if (route.intervalMinutes < 1)
        return text(texts::RouteIntervalZero);
    // For 22:00 to 06:00 the shift is 480, so an interval of 500 gives a message with 500 and 480.
    if (const int shift = shiftMinutes(start, end); route.intervalMinutes > shift)
        return text(texts::RouteIntervalLong).arg(route.intervalMinutes).arg(shift);
    return {};
}

RouteSaved saveRoute(Database& db, const Route& route) {
    RouteSaved out;
    if (db.readOnly()) {
        out.problem = text(texts::RouteReadOnly);
        return out;
    }
    // Validation reads the store outside the transaction.
    if (out.problem = routeProblem(db, route); !out.problem.isEmpty())
        return out;
    Transaction t(db);
    if (!t.begun())
        return failed(db, texts::RouteStoreFailed);
    // The tables are created on the same connection, inside the transaction that writes the route.
    for (const char* sql : CreateTables)
        if (db.exec(sql) != SQLITE_OK)
            return failed(db, texts::RouteStoreFailed);
    // The trimmed and masked values, in the order of ?1 to ?6 in both statements; the UPDATE adds
    // the id as ?7.
    const QStringList values = {route.name.trimmed(),
                                number(route.ordered ? 1 : 0),
                                number(route.weekdays & AllWeekdays),
                                route.shiftStart.trimmed(),
                                route.shiftEnd.trimmed(),
                                number(route.intervalMinutes)};
    qint64 id = route.id;
    if (id == 0) {
        if (run(db,
                "INSERT INTO routes(name, ordered, weekdays, shift_start, shift_end, "
                "interval_min) VALUES(?1, ?2, ?3, ?4, ?5, ?6);",
                values) != SQLITE_OK)
            return failed(db, texts::RouteStoreFailed);
        // Read on the same connection right after the INSERT, this gives the new route's route_id.
        Statement last(db, "SELECT last_insert_rowid();");
        if (last.step() != SQLITE_ROW)
            return failed(db, texts::RouteStoreFailed);
        id = last.text(0).toLongLong();
    } else {
        if (run(db,
                "UPDATE routes SET name=?1, ordered=?2, weekdays=?3, shift_start=?4, "
                "shift_end=?5, interval_min=?6 WHERE route_id=?7;",
                values + QStringList{number(id)}) != SQLITE_OK)
            return failed(db, texts::RouteStoreFailed);
        // No row had this id, so the route was removed meanwhile. The user gets a plain problem,
        // not storeFailed, and the transaction is never committed.
        if (db.changes() == 0) {
            out.problem = text(texts::RouteMissing);
            return out;
        }
        // The old lists are deleted and written again in full, so positions are numbered afresh.
        if (run(db, "DELETE FROM route_marks WHERE route_id=?1;", {number(id)}) != SQLITE_OK ||
            run(db, "DELETE FROM route_erds WHERE route_id=?1;", {number(id)}) != SQLITE_OK)
            return failed(db, texts::RouteStoreFailed);
    }
    // Positions start at 1: the first mark walked gets position 1.
    for (int i = 0; i < route.marks.size(); ++i)
        if (run(db, "INSERT INTO route_marks(route_id, position, num_mark) VALUES(?1, ?2, ?3);",
                {number(id), number(i + 1), route.marks[i]}) != SQLITE_OK)
            return failed(db, texts::RouteStoreFailed);
    // routeProblem has already rejected duplicate ERDs, so these inserts do not collide on the
    // key.
    for (const QString& erd : route.erds)
        if (run(db, "INSERT INTO route_erds(route_id, num_erd) VALUES(?1, ?2);",
                {number(id), erd}) != SQLITE_OK)
            return failed(db, texts::RouteStoreFailed);
    if (t.commit() != SQLITE_OK)
        return failed(db, texts::RouteStoreFailed);
    out.ok = true;
    out.id = id;
    return out;
}

QString deleteRoute(Database& db, qint64 id) {
    if (db.readOnly())
        return text(texts::RouteReadOnly);
    // Without route tables, no route with this id can exist.
    if (!hasRouteTables(db))
        return text(texts::RouteMissing);
    Transaction t(db);
    if (!t.begun() || run(db, "DELETE FROM routes WHERE route_id=?1;", {number(id)}) != SQLITE_OK)
        return text(texts::RouteDeleteFailed).arg(db.errorText());
    // No route row with this id existed, and nothing is committed.
    if (db.changes() == 0)
        return text(texts::RouteMissing);
    // Each list table is checked on its own, since another tool's store may lack one, as
    // loadRoutes allows.
    const std::pair<const char*, const char*> lists[] = {
        {"route_marks", "DELETE FROM route_marks WHERE route_id=?1;"},
        {"route_erds", "DELETE FROM route_erds WHERE route_id=?1;"}};
    for (const auto& [table, sql] : lists)
        if (hasTable(db, table) && run(db, sql, {number(id)}) != SQLITE_OK)
            return text(texts::RouteDeleteFailed).arg(db.errorText());
    if (t.commit() != SQLITE_OK)
        return text(texts::RouteDeleteFailed).arg(db.errorText());
    return {};
}

} // namespace kordan::store
