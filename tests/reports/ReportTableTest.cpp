// The report tables built from the registers and the query's table, the print titles, the
// choice of format by extension, and where the printed page puts things, measured in the PDF.
#include "ReportFixture.h"
#include "reports/ReportFile.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportSettings.h"
#include "store/Register.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QPdfWriter>
#include <gtest/gtest.h>

namespace kordan::test {
namespace {

using reports::Align;
using reports::ReportGrid;
using reports::ReportTable;

QStringList rowTexts(const ReportTable& t, int r) {
    QStringList out;
    for (int c = 0; c < t.columnCount(); ++c)
        out << t.cell(r, c).text;
    return out;
}

TEST(ReportTable, RegistersNumberTheirRowsUnderTheHeader) {
    TempDir dir;
    ScratchRegister marks(true, {{"0000A1B2", u("Ворота")}, {"00000001", u("Склад")}}, dir.path());
    const ReportTable t = reports::registerReport(*marks.reg);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.fixedRows(), 1);
    EXPECT_EQ(t.fixedColumns(), 0);
    EXPECT_EQ(rowTexts(t, 0), QStringList({u("№"), u("Номер метки"), u("Место крепления")}));
    EXPECT_EQ(rowTexts(t, 1), QStringList({"1", "0000A1B2", u("Ворота")}));
    EXPECT_EQ(rowTexts(t, 2), QStringList({"2", "00000001", u("Склад")}));
    EXPECT_EQ(t.cell(0, 1).align, Align::Center); // as the grid's header shows it
    EXPECT_EQ(t.cell(1, 2).align, Align::Left);

    TempDir other;
    ScratchRegister erd(false, {}, other.path());
    const ReportTable empty = reports::registerReport(*erd.reg);
    ASSERT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(rowTexts(empty, 0), QStringList({u("№"), u("Номер ПРС"), u("Описание")}));
    EXPECT_EQ(rowTexts(empty, 1), QStringList({"", "", ""}));
}

TEST(ReportTable, EventTableKeepsItsMergesAndAlignment) {
    const store::EventTable events = sampleEvents();
    const ReportTable t = reports::eventsReport(events);
    ASSERT_EQ(t.rowCount(), events.rowCount());
    ASSERT_EQ(t.columnCount(), 26);
    EXPECT_EQ(t.fixedRows(), 1);
    EXPECT_EQ(t.fixedColumns(), 2);
    ASSERT_EQ(t.spans().size(), events.spans().size());
    for (size_t i = 0; i < events.spans().size(); ++i) {
        const store::CellSpan& s = events.spans()[i];
        EXPECT_EQ(t.spans()[i], (reports::Span{s.row, s.column, s.rows, s.columns}));
    }
    // Row 1: the date row; row 2: the ERD with its first mark and two touches at 8.
    EXPECT_EQ(t.cell(1, 0).text, u("Дата: 01.03.2013")); // in view beside the labels
    EXPECT_TRUE(t.isHeading(1));
    EXPECT_FALSE(t.isHeading(2));
    EXPECT_EQ(t.cell(1, 0).align, Align::Right);
    EXPECT_EQ(t.cell(1, 2).text, "01.03.2013");
    EXPECT_EQ(t.cell(2, 0).align, Align::Left);
    EXPECT_EQ(t.cell(2, 10).text, "08:30\n08:45");
    EXPECT_EQ(t.cell(2, 10).align, Align::Center);
    EXPECT_TRUE(t.cell(2, 10).keepLines);
    EXPECT_FALSE(t.cell(2, 0).keepLines); // a label may wrap in its narrow column
    EXPECT_TRUE(t.covered(3, 0));         // under the ERD's merged cell
    EXPECT_FALSE(t.covered(3, 1));
}

TEST(ReportTable, EventsPrintTitle) {
    struct Case {
        std::optional<QString> erd;
        QDate first, last;
        const char* title;
    };
    const Case cases[] = {
        // All ERDs, the last three days printed on 10 December 2013.
        {std::nullopt,
         {2013, 12, 8},
         {2013, 12, 10},
         "КОРДАН : События за 08.12.2013 - 10.12.2013"},
        {u("Иванов"),
         {2013, 3, 1},
         {2013, 3, 5},
         "КОРДАН : События ПРС 'Иванов' за 01.03.2013 - 05.03.2013"},
        {u("000102"), {2013, 3, 1}, {2013, 3, 1}, "КОРДАН : События ПРС '000102' за 01.03.2013"},
        {std::nullopt, {2013, 3, 5}, {2013, 3, 1}, "КОРДАН : События за 05.03.2013"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::eventsTitle(c.erd, c.first, c.last), u(c.title));
}

TEST(ReportTable, EveryHourColumnPrints78Wide) {
    for (int column : {2, 3, 25, 26, 40})
        EXPECT_EQ(reports::printColumnWidth(ReportGrid::Events, column, 500), 78) << column;
    EXPECT_EQ(reports::printColumnWidth(ReportGrid::Marks, 3, 500), 500); // unchanged
}

TEST(ReportFile, OnlyTheExtensionInLowerCaseChoosesTheFormat) {
    using F = reports::ExportFormat;
    const std::pair<const char*, F> cases[] = {
        {"/tmp/REPORT.XLS", F::Xls},          {"/tmp/a.b/report.xls", F::Xls},
        {"/tmp/report.Rtf", F::Rtf},          {"/tmp/report.HTML", F::Html},
        {"/tmp/report.htm", F::Unsupported},  {"/tmp/report.txt", F::Unsupported},
        {"/tmp/report.xlsx", F::Unsupported}, {"/tmp/report.xls.bak", F::Unsupported},
        {"/tmp/report.", F::Unsupported},     {"/tmp/report", F::NoExtension},
        {"/tmp/a.b/report", F::NoExtension},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(reports::exportFormat(path), format) << path;
    EXPECT_EQ(reports::fileExtension("/tmp/REPORT.XLS"), ".xls");
}

// Where the title, the grid's columns and the page number land on the paper, in points:
// margins, header and footer sizes and column widths in tenths of a millimetre.
TEST(Print, MarginsHeaderFooterAndColumnWidthsOnThePaper) {
    constexpr double Pt = 72.0 / 254.0; // points per print unit
    struct Case {
        ReportGrid grid;
        double width, height; // of the page
        double left, right, header, footer;
        // A centred header text (its first and last word) and its column's centre.
        const char *headerFirst, *headerLast;
        double headerCentre;
    };
    const Case cases[] = {
        {ReportGrid::Marks, 595.3, 841.9, 150, 100, 70, 50, "Номер", "метки",
         (150 + 200 + 150) * Pt},
        {ReportGrid::Erd, 595.3, 841.9, 150, 100, 70, 50, "Номер", "ПРС", (150 + 200 + 150) * Pt},
        {ReportGrid::Events, 841.9, 595.3, 100, 70, 70, 70, "23:00", "23:00",
         (100 + 180 + 190 + 23 * 78 + 39) * Pt},
        {ReportGrid::Events, 841.9, 595.3, 100, 70, 70, 70, "0:00", "0:00",
         (100 + 180 + 190 + 39) * Pt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerFirst);
        TempDir dir;
        ReportTable t;
        if (c.grid == ReportGrid::Events) {
            t = reports::eventsReport(sampleEvents());
        } else {
            ScratchRegister r(c.grid == ReportGrid::Marks, {{"00000001", u("Ворота")}}, dir.path());
            t = reports::registerReport(*r.reg);
        }
        reports::ReportSettings s = reports::reportSettings(c.grid, t.columnCount());
        if (c.grid == ReportGrid::Events)
            s.title = u("КОРДАН : События за 01.03.2013");
        const QString pdf = dir.file("page.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            ASSERT_TRUE(reports::printReport(t, s, writer).ok());
        }
        const QSizeF size = pdfPageSize(pdf, 1);
        EXPECT_NEAR(size.width(), c.width, 1);
        EXPECT_NEAR(size.height(), c.height, 1);
        const std::vector<PdfWord> words = pdfWords(pdf, 1);
        ASSERT_FALSE(words.empty());
        const QRectF title = wordBox(words, u("КОРДАН"));
        EXPECT_NEAR(title.left(), c.left * Pt, 1);
        EXPECT_NEAR(title.top(), c.header * Pt, 1.5);
        const QRectF page = wordBox(words, u("Страница"));
        EXPECT_NEAR(page.bottom(), c.height - c.footer * Pt, 2.5);
        EXPECT_NEAR(words.back().box.right(), c.width - c.right * Pt, 1); // "... из 1"
        EXPECT_EQ(words.back().text, "1");
        const QRectF first = wordBox(words, u(c.headerFirst));
        const QRectF last = wordBox(words, u(c.headerLast), first.top());
        ASSERT_FALSE(first.isEmpty()) << c.headerFirst;
        EXPECT_NEAR((first.left() + last.right()) / 2, c.headerCentre, 1);
        // The title's letters are larger than the cells' (19 against 11 pixels).
        EXPECT_GT(title.height(), 1.5 * first.height());
    }
}

} // namespace
} // namespace kordan::test
