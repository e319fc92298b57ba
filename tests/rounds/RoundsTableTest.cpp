// The rounds report as tables: the grid's rows with labels and statuses, the summaries, the
// printed table with its title, and an export read back.
#include "rounds/RoundsTable.h"

#include "RoundsFixture.h"
#include "reports/ReportFile.h"
#include "rounds/RoundsTexts.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kordan::rounds {
namespace {

using test::at;
using test::day;

// Collects the texts of row r, one per column, so a whole row can be compared in one assertion.
QStringList rowTexts(const reports::ReportTable& t, int r) {
    QStringList out;
    for (int c = 0; c < t.columnCount(); ++c)
        out << t.cell(r, c).text;
    return out;
}

RoundsReport sample() {
    RoundsReport report;
    // One route with two marks, a 08:00–10:00 shift and a 60-minute interval, for a single day:
    // two rounds, 08:00–09:00 and 09:00–10:00.
    report.routes = {test::route("Периметр", {"0000000A", "0000000B"}, "08:00", "10:00", 60)};
    report.first = report.last = day("14.12.2026");
    const store::TouchBatch batch = test::batchOf({
        {"00A1F3", "0000000B", "14.12.2026", "08:05"},
        {"00A1F4", "0000000B", "14.12.2026", "08:15"},
        {"00A1F3", "0000000A", "14.12.2026", "09:05"},
        {"00A1F3", "0000000A", "14.12.2026", "09:35"},
    });
    // Now is 12:00, after the shift's end, so both rounds are judged final; in the first only
    // 0000000B was touched and in the second only 0000000A, so each round lacks one mark.
    report.result =
        computeRounds(report.routes, batch, report.first, report.last, at("14.12.2026", "12:00"));
    return report;
}

Labels labels() {
    Labels l;
    // 0000000B has an empty location, so the tables fall back to its number; only 00A1F3 has a
    // holder, so 00A1F4 is shown by its number.
    l.markLocations = {{"0000000A", "Проходная"}, {"0000000B", ""}};
    l.erdHolders = {{"00A1F3", "Иванов"}};
    return l;
}

TEST(RoundsTable, RowsCarryLabelsAndStatusTexts) {
    const RoundsReport report = sample();
    const reports::ReportTable t = roundsTable(report, labels());
    // A header row, then one row per round.
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(rowTexts(t, 0),
              (QStringList{"Дата", "Маршрут", "Начало", "Конец", "Статус", "Не отмечены",
                           "Первое касание", "Последнее касание", "Кто обходил"}));
    // The round's end is 09:00, the start plus the interval; "Не отмечены" shows the missing
    // mark's location, and "Кто обходил" lists the known holder before the bare number.
    EXPECT_EQ(rowTexts(t, 1), (QStringList{"14.12.2026", "Периметр", "08:00", "09:00", "Неполный",
                                           "Проходная", "08:05", "08:15", "Иванов, 00A1F4"}));
    EXPECT_EQ(rowTexts(t, 2), (QStringList{"14.12.2026", "Периметр", "09:00", "10:00", "Неполный",
                                           "0000000B", "09:05", "09:35", "Иванов"}));
    EXPECT_EQ(statusText(report.result.rounds[0].status), "Неполный");

    const reports::ReportTable routes = routeSummaryTable(report);
    EXPECT_EQ(rowTexts(routes, 1), (QStringList{"Периметр", "2", "0", "2", "0", "0"}));
    const reports::ReportTable marks = markSummaryTable(report, labels());
    // The 30 and 10 below equal the minutes between each mark's two touches, 09:05–09:35 and
    // 08:05–08:15; the middle value is printed with one decimal and a decimal comma.
    EXPECT_EQ(rowTexts(marks, 1), (QStringList{"Периметр", "Проходная", "2", "30", "30,0", "30"}));
    EXPECT_EQ(rowTexts(marks, 2), (QStringList{"Периметр", "0000000B", "2", "10", "10,0", "10"}));
}

TEST(RoundsTable, StatusTextsAndColoursAreDistinct) {
    const RoundStatus all[] = {RoundStatus::Done, RoundStatus::OutOfOrder, RoundStatus::Incomplete,
                               RoundStatus::Missed, RoundStatus::UnderWay};
    const QStringList words = {"Выполнен", "Нарушен порядок", "Неполный", "Пропущен", "Идет"};
    QList<unsigned> colours;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(statusText(all[i]), words[i]);
        // Each colour is checked against those seen before it, so the five must all differ.
        EXPECT_FALSE(colours.contains(statusColour(all[i])));
        colours << statusColour(all[i]);
        // Light backgrounds: black text stays readable on each.
        const unsigned c = statusColour(all[i]);
        // Weighted sum of the red, green and blue bytes of the 0xRRGGBB value on a 0–255 scale;
        // above 150 counts as light.
        EXPECT_GT(0.299 * (c >> 16) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF), 150.0);
    }
}

TEST(RoundsTable, PrintedTableHasTheSummariesAndATitleWithRouteAndPeriod) {
    const RoundsReport report = sample();
    const reports::ReportTable t = printedRoundsTable(report, labels());
    // rounds (header + 2), blank, title, header + 1 route, blank, title, header + 2 marks
    ASSERT_EQ(t.rowCount(), 3 + 2 + 2 + 2 + 3);
    EXPECT_EQ(t.cell(4, 0).text, "Сводка по маршрутам");
    // The summary title spans the full width of the table.
    EXPECT_EQ(t.areaOf(4, 0).columns, t.columnCount());
    EXPECT_EQ(t.cell(6, 0).text, "Периметр");
    EXPECT_EQ(t.cell(8, 0).text, "Сводка по меткам");
    // Row 11 is the second mark, shown by its number for lack of a location.
    EXPECT_EQ(t.cell(11, 1).text, "0000000B");

    EXPECT_EQ(roundsTitle(QString("Периметр"), day("12.12.2026"), day("14.12.2026")),
              "КОРДАН : Обходы маршрута 'Периметр' за 12.12.2026 - 14.12.2026");
    // Without a route the title names all routes, and a one-day period shows a single date.
    EXPECT_EQ(roundsTitle(std::nullopt, day("14.12.2026"), day("14.12.2026")),
              "КОРДАН : Обходы всех маршрутов за 14.12.2026");
    const reports::ReportSettings s = roundsSettings("x");
    // The settings give one column width for each column of the printed table.
    EXPECT_EQ(int(s.columnWidths.size()), t.columnCount());

    test::TempDir dir;
    const QString html = dir.file("rounds.html");
    // The two exports differ only by the file's extension; the HTML is read back for a status text
    // and a summary title, the .xls only checked for being non-empty.
    ASSERT_TRUE(
        reports::exportReport(
            t, roundsSettings(roundsTitle(QString("Периметр"), report.first, report.last)), html)
            .ok());
    const QString page = QString::fromUtf8(dir.read("rounds.html"));
    EXPECT_TRUE(page.contains("Неполный"));
    EXPECT_TRUE(page.contains("Сводка по меткам"));
    const QString xls = dir.file("rounds.xls");
    EXPECT_TRUE(reports::exportReport(t, roundsSettings("t"), xls).ok());
    EXPECT_GT(QFile(xls).size(), 0);
}

TEST(RoundsTable, NoRoundsLeaveOneEmptyRow) {
    RoundsReport report;
    // An empty report and no labels at all.
    const reports::ReportTable t = roundsTable(report, {});
    ASSERT_EQ(t.rowCount(), 2);
    // Besides the header, one row whose cells are all empty.
    EXPECT_TRUE(rowTexts(t, 1).join("").isEmpty());
}

} // namespace
} // namespace kordan::rounds
