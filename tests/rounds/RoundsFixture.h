#pragma once

// Touches and routes for the rounds tests, and an independent reading of the rules: every
// round enumerated day by day and every touch looked at for each, as the rules say it.
#include "rounds/Rounds.h"
#include "store/RoundTouches.h"
#include "store/RouteStore.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <ostream>
#include <vector>

inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace kordan::test {

struct TouchText {
    const char* erd;
    const char* mark;
    const char* date; // "dd.mm.yyyy"
    const char* time; // "hh:nn"
};

store::TouchBatch batchOf(const std::vector<TouchText>& touches);

QDate day(const char* text);
rounds::WallTime at(const char* date, const char* time);

store::Route route(const char* name, const QStringList& marks, const char* start, const char* end,
                   int interval, bool ordered = true, int weekdays = store::AllWeekdays,
                   const QStringList& erds = {});

// The rules read straight: a round as the test expects it.
struct ExpectedRound {
    int route;
    QDate date;
    QString start, end;
    rounds::RoundStatus status;
    QStringList missing;
    int touches;
    QString first, last; // "hh:nn", empty when no touch
    QStringList erds;
};
struct ExpectedResult {
    std::vector<ExpectedRound> rounds;
    std::vector<rounds::RouteSummary> routes;
    std::vector<rounds::MarkSummary> marks;
};
ExpectedResult readRules(const std::vector<store::Route>& routes, const store::TouchBatch& touches,
                         const QDate& first, const QDate& last, const rounds::WallTime& now);

// Compares with gtest expectations, naming the round that differs.
void expectSame(const rounds::RoundsResult& got, const ExpectedResult& want);

const char* statusName(rounds::RoundStatus s);

} // namespace kordan::test
