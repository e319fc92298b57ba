#pragma once

// The rounds report from a store: its routes, the touches of the period in one SELECT, and
// the rounds counted from them. What a window page calls; plain values in and out.
#include "rounds/Rounds.h"
#include "store/RouteStore.h"

#include <QHash>
#include <optional>

namespace kordan::store {
class Database;
class Register;
} // namespace kordan::store

namespace kordan::rounds {

struct RoundsRequest {
    std::optional<qint64> routeId; // one route; none: every route
    QDate first;                   // rounds dated first to last, both included
    QDate last;
    WallTime now; // the PC's wall clock: later rounds are not listed
};

struct RoundsReport {
    std::vector<store::Route> routes; // those reported, by name
    RoundsResult result;
    QDate first, last;
    int unreadable = 0;  // stored rows without a readable date or time: not counted
    bool failed = false; // routes or events could not be read; nothing is counted
    QString error;       // a sentence for the user when failed
};

RoundsReport runRounds(store::Database& db, const RoundsRequest& request);

// Labels of numbers: where a mark is fixed, who carries an ERD; the number where the
// register has no text for it.
struct Labels {
    QHash<QString, QString> markLocations;
    QHash<QString, QString> erdHolders;

    QString mark(const QString& number) const;
    QString erd(const QString& number) const;
};
Labels labelsFrom(const store::Register& marks, const store::Register& erd);

QString statusText(RoundStatus status);
// The status's background colour as 0xRRGGBB; light enough for black text on it.
unsigned statusColour(RoundStatus status);

} // namespace kordan::rounds
