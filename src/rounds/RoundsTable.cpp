/*
 * Lays the rounds report out as ReportTable grids: the rounds themselves, a per-route summary and
 * a per-mark summary. Each is written by a row writer that first adds a header row from its column
 * titles. The printed form runs all three writers into one table of the rounds table's width, with
 * a blank row and a merged title row before each summary. Route names come from report.routes by
 * the index each round or summary carries, and mark and ERD numbers pass through Labels.
 * roundsTitle and roundsSettings supply the page title and the print layout.
 */
#include "rounds/RoundsTable.h"

#include "rounds/RoundsTexts.h"

#include <iterator>

namespace kordan::rounds {

namespace {

using reports::Align;
using reports::ReportTable;

// The rounds table is the widest, and the printed form puts the summaries under it at that width.
// The static_assert stops the build if a summary ever has more columns.
constexpr int Columns = int(std::size(texts::RoundColumns));
static_assert(Columns >= int(std::size(texts::RouteColumns)) &&
              Columns >= int(std::size(texts::MarkColumns)));

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Taking the array by reference lets N be the number of titles, so the header has exactly one cell
// per title.
template <size_t N> void header(ReportTable& t, const char* const (&titles)[N]) {
    const int r = t.addRow();
    for (size_t c = 0; c < N; ++c)
        t.cell(r, int(c)) = {text(titles[c]), Align::Center};
}

// One decimal with a comma separator: 12.34 becomes "12,3". An absent value gives an empty cell.
QString gap(const std::optional<double>& minutes) {
    return minutes ? QString::number(*minutes, 'f', 1).replace(u'.', u',') : QString();
}

// Whole minutes as they are; an absent value gives an empty cell.
QString gap(const std::optional<int>& minutes) {
    return minutes ? QString::number(*minutes) : QString();
}

void roundRows(ReportTable& t, const RoundsReport& report, const Labels& labels) {
    header(t, texts::RoundColumns);
    // An empty result still gets one blank row under the header.
    if (report.result.rounds.empty())
        t.addRow();
    // Rounds come by date, and there are five statuses: each text is made once.
    QDate lastDate;
    QString dateText;
    // Indexed by the status's integer value, so this relies on RoundStatus taking the values 0 to
    // 4.
    QString statuses[5];
    for (int s = 0; s < 5; ++s)
        statuses[s] = statusText(RoundStatus(s));
    for (const Round& round : report.result.rounds) {
        // The date is formatted again only when it differs from the previous round's date.
        // lastDate starts as a default QDate, so the first valid date always formats.
        if (round.date != lastDate) {
            lastDate = round.date;
            dateText = round.date.toString(text(texts::DateFormat));
        }
        QStringList missing, erds;
        for (const QString& m : round.missing)
            missing << labels.mark(m);
        for (const QString& e : round.erds)
            erds << labels.erd(e);
        const int r = t.addRow();
        // The cell order must follow texts::RoundColumns and the widths in roundsSettings.
        // round.route indexes report.routes, the filtered vector from runRounds.
        const QString cells[] = {
            dateText,
            report.routes[size_t(round.route)].name,
            round.start.timeText(),
            round.end.timeText(),
            statuses[int(round.status)],
            missing.join(QStringLiteral(", ")),
            round.firstTouch ? round.firstTouch->timeText() : QString(),
            round.lastTouch ? round.lastTouch->timeText() : QString(),
            erds.join(QStringLiteral(", ")),
        };
        // Route name, missing marks and who walked it (columns 1, 5 and 8) are left-aligned; the
        // other columns are centred.
        for (int c = 0; c < Columns; ++c)
            t.cell(r, c) = {cells[c], c == 1 || c == 5 || c == 8 ? Align::Left : Align::Center};
    }
}

void routeRows(ReportTable& t, const RoundsReport& report) {
    header(t, texts::RouteColumns);
    for (const RouteSummary& s : report.result.routes) {
        const int r = t.addRow();
        t.cell(r, 0).text = report.routes[size_t(s.route)].name;
        // The counts follow RouteColumns after the name column, so they fill columns 1 to 5.
        const int counts[] = {s.due, s.done, s.incomplete, s.outOfOrder, s.missed};
        for (int c = 0; c < 5; ++c)
            t.cell(r, c + 1) = {QString::number(counts[c]), Align::Center};
    }
}

void markRows(ReportTable& t, const RoundsReport& report, const Labels& labels) {
    header(t, texts::MarkColumns);
    for (const MarkSummary& s : report.result.marks) {
        const int r = t.addRow();
        t.cell(r, 0).text = report.routes[size_t(s.route)].name;
        t.cell(r, 1).text = labels.mark(s.mark);
        // Touches and the three gaps fill columns 2 to 5, after route and mark.
        const QString values[] = {QString::number(s.touches), gap(s.shortestGap), gap(s.averageGap),
                                  gap(s.longestGap)};
        for (int c = 0; c < 4; ++c)
            t.cell(r, c + 2) = {values[c], Align::Center};
    }
}

// A title row over the whole width.
void section(ReportTable& t, const char* title) {
    t.addRow(); // a blank row before it
    const int r = t.addRow();
    t.cell(r, 0) = {text(title), Align::Left};
    // Spans row r from column 0 across all Columns columns, so the title stretches over the full
    // printed width.
    t.merge({r, 0, 1, Columns});
}

} // namespace

ReportTable roundsTable(const RoundsReport& report, const Labels& labels) {
    ReportTable t(Columns, 1, 0);
    roundRows(t, report, labels);
    return t;
}

ReportTable routeSummaryTable(const RoundsReport& report) {
    // Standing alone, a summary is only as wide as its own titles.
    ReportTable t(int(std::size(texts::RouteColumns)), 1, 0);
    routeRows(t, report);
    return t;
}

ReportTable markSummaryTable(const RoundsReport& report, const Labels& labels) {
    ReportTable t(int(std::size(texts::MarkColumns)), 1, 0);
    markRows(t, report, labels);
    return t;
}

// Built at the rounds width, so the summary rows leave their right-hand cells empty.
ReportTable printedRoundsTable(const RoundsReport& report, const Labels& labels) {
    ReportTable t(Columns, 1, 0);
    roundRows(t, report, labels);
    section(t, texts::RouteSummaryTitle);
    routeRows(t, report);
    section(t, texts::MarkSummaryTitle);
    markRows(t, report, labels);
    return t;
}

QString roundsTitle(const std::optional<QString>& route, const QDate& first, const QDate& last) {
    QString period = first.toString(text(texts::DateFormat));
    // A one-day period, or a last that is not after first, shows the first date only.
    if (last > first)
        period += QStringLiteral(" - ") + last.toString(text(texts::DateFormat));
    // In the one-route title, the route name fills %1 and the period fills %2.
    return route ? text(texts::TitleOneRoute).arg(*route, period)
                 : text(texts::TitleAllRoutes).arg(period);
}

reports::ReportSettings roundsSettings(const QString& title) {
    reports::ReportSettings s;
    s.title = title;
    s.sheetName = text(texts::SheetName);
    s.orientation = QPageLayout::Landscape;
    s.footerSize = 70;
    s.leftMargin = 100;
    s.rightMargin = 70;
    // Date, route, start, end, status, missing marks, first and last touch, who.
    s.columnWidths = {180, 300, 110, 110, 260, 700, 170, 170, 500};
    return s;
}

} // namespace kordan::rounds
