#pragma once

// The rounds report as plain tables for the grids, printing and export. Row r + 1 of the
// rounds table (row 0 is its header) is round r of the result; statusColour() of that
// round's status is the row's colour, and the status column says the same in words.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"
#include "rounds/RoundsRun.h"

namespace kordan::rounds {

// One row per listed round: date, route, start, end, status, missing marks (by location),
// first and last touch, who walked it (holder, or ERD number). No rounds: one empty row.
reports::ReportTable roundsTable(const RoundsReport& report, const Labels& labels);
// Per route: rounds due, done, incomplete, out of order, missed.
reports::ReportTable routeSummaryTable(const RoundsReport& report);
// Per route and mark: touches, shortest, average and longest gap in minutes.
reports::ReportTable markSummaryTable(const RoundsReport& report, const Labels& labels);

// The three one under the other, each summary under a title row, for printing and export.
reports::ReportTable printedRoundsTable(const RoundsReport& report, const Labels& labels);

// "КОРДАН : Обходы маршрута 'name' за first - last", or "... всех маршрутов ..." without a
// route; a single date when the period is one day.
QString roundsTitle(const std::optional<QString>& route, const QDate& first, const QDate& last);

// Landscape pages with the title, the printed widths of the columns.
reports::ReportSettings roundsSettings(const QString& title);

} // namespace kordan::rounds
