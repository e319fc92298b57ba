#pragma once

// Routes of the rounds control, kept in three tables of the main store. The tables are
// made the first time a route is saved, so a store that never had a route keeps the three
// tables of events and registers only. Other tools of a site may write routes into the
// same tables: reading takes whatever rows are there.
#include <QString>
#include <QStringList>
#include <vector>

namespace kordan::store {

class Database;

inline constexpr int AllWeekdays = 0x7F; // bit 0 Monday ... bit 6 Sunday

struct Route {
    qint64 id = 0; // route_id; 0 for a route not yet saved
    QString name;
    QStringList marks; // mark numbers in the order they are walked
    bool ordered = false;
    int weekdays = AllWeekdays;
    QString shiftStart; // "hh:nn"
    QString shiftEnd;   // "hh:nn"; at or before the start: on the next day
    int intervalMinutes = 60;
    QStringList erds; // ERD numbers allowed to walk it; empty: any ERD

    bool operator==(const Route&) const = default;
};

// The minute of the day of "hh:nn" (exactly two digits, a colon, two digits), or -1.
int minuteOfDay(const QString& time);

// How long a shift from start to end lasts, in minutes: up to the end on the same day when
// it is after the start, else on the next day (equal times make a shift of 24 hours).
int shiftMinutes(int start, int end);

struct RoutesRead {
    std::vector<Route> routes; // by name
    bool failed = false;       // a statement failed; routes is empty
    QString error;             // the library's text of the failure
};

// Whether the store has the route tables yet.
bool hasRouteTables(Database& db);

// Every route with its marks and ERDs; a store without route tables has none. Reads only,
// so it works on a store opened read-only.
RoutesRead loadRoutes(Database& db);

struct RouteSaved {
    bool ok = false;
    qint64 id = 0;            // the saved route's id
    QString problem;          // why nothing was changed: a clear sentence for the user
    bool storeFailed = false; // the problem is the library's failure (problem holds its text)
};

// The first problem of the route as the user entered it, checked against the store (names
// of the other routes, the register of marks); empty when it may be saved.
QString routeProblem(Database& db, const Route& route);

// Adds (id 0) or replaces (id of a stored route) a route in one transaction, making the
// route tables first when the store has none. A route with a problem changes nothing.
RouteSaved saveRoute(Database& db, const Route& route);

// Deletes a route with its marks and ERDs in one transaction; a problem text, or empty.
QString deleteRoute(Database& db, qint64 id);

} // namespace kordan::store
