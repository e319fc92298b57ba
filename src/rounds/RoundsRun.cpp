/*
 * Builds the rounds report from the store and maps its values to display text. runRounds reads
 * every route and keeps the one asked for, or all of them. It then fetches the touches of the days
 * that touchDays derives from the period and hands routes and touches to computeRounds. If either
 * read fails, it stops with failed set and a sentence for the user, and leaves the result empty.
 * Labels turns register numbers into texts, falling back to the number itself. statusText and
 * statusColour give each round status its word and its row colour.
 */
#include "rounds/RoundsRun.h"

#include "rounds/RoundsTexts.h"
#include "store/Register.h"
#include "store/RoundTouches.h"

namespace kordan::rounds {

RoundsReport runRounds(store::Database& db, const RoundsRequest& request) {
    RoundsReport out;
    out.first = request.first;
    // A last before first is raised to first, so the period is at least one day. For example,
    // first 10 and last 8 of a month become 10 to 10.
    out.last = request.last < request.first ? request.first : request.last;
    store::RoutesRead read = store::loadRoutes(db);
    if (read.failed) {
        out.failed = true;
        out.error = QString::fromUtf8(texts::RoutesReadFailed).arg(read.error);
        return out;
    }
    // Routes are moved out of read, which is not used again. With routeId set and no route
    // matching, routes stays empty but the touches are still fetched.
    for (store::Route& r : read.routes)
        if (!request.routeId || r.id == *request.routeId)
            out.routes.push_back(std::move(r));
    // The fetched day range is whatever touchDays derives from the period. One fetch serves every
    // kept route.
    const auto [from, to] = touchDays(out.first, out.last);
    const store::TouchBatch batch = store::fetchTouches(db, from, to);
    if (batch.failed) {
        out.failed = true;
        out.error = QString::fromUtf8(texts::ReadFailed).arg(batch.error);
        return out;
    }
    out.unreadable = batch.unreadable;
    // computeRounds gets the filtered out.routes, so the route index each round and summary holds
    // refers to this vector; the table builders index report.routes with it.
    out.result = computeRounds(out.routes, batch, out.first, out.last, request.now);
    return out;
}

QString Labels::mark(const QString& number) const {
    const QString text = markLocations.value(number);
    // QHash::value gives an empty string for an absent key, so a missing entry and an empty text
    // both show the number.
    return text.isEmpty() ? number : text;
}

QString Labels::erd(const QString& number) const {
    const QString text = erdHolders.value(number);
    return text.isEmpty() ? number : text;
}

// A number listed twice in a register keeps its last text, because insert replaces the earlier
// value.
Labels labelsFrom(const store::Register& marks, const store::Register& erd) {
    Labels out;
    for (int i = 0; i < marks.size(); ++i)
        out.markLocations.insert(marks.at(i).number, marks.at(i).text);
    for (int i = 0; i < erd.size(); ++i)
        out.erdHolders.insert(erd.at(i).number, erd.at(i).text);
    return out;
}

QString statusText(RoundStatus status) {
    switch (status) {
    case RoundStatus::Done:
        return QString::fromUtf8(texts::StatusDone);
    case RoundStatus::OutOfOrder:
        return QString::fromUtf8(texts::StatusOutOfOrder);
    case RoundStatus::Incomplete:
        return QString::fromUtf8(texts::StatusIncomplete);
    case RoundStatus::Missed:
        return QString::fromUtf8(texts::StatusMissed);
    case RoundStatus::UnderWay:
        // UnderWay falls through to the shared return, which also answers any value outside the
        // listed cases.
        break;
    }
    return QString::fromUtf8(texts::StatusUnderWay);
}

unsigned statusColour(RoundStatus status) {
    switch (status) {
    case RoundStatus::Done:
        return 0xC8E6C9; // green
    case RoundStatus::OutOfOrder:
        return 0xFFE0B2; // orange
    case RoundStatus::Incomplete:
        return 0xFFF59D; // yellow
    case RoundStatus::Missed:
        return 0xEF9A9A; // red
    case RoundStatus::UnderWay:
        // UnderWay shares the final return with any value outside the listed cases.
        break;
    }
    return 0xBBDEFB; // blue
}

} // namespace kordan::rounds
