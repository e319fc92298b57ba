// The .xls workbook read back by xlrd (cells, merges, wrapping, alignment) and by LibreOffice
// (cells and merges as a spreadsheet program sees them).
#include "ReportFixture.h"
#include "reports/ReportFile.h"
#include "reports/ReportSettings.h"
#include "reports/XlsWriter.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace kordan::test {
namespace {

using reports::ReportTable;

QStringList rowTexts(const ReportTable& t, int r) {
    QStringList out;
    for (int c = 0; c < t.columnCount(); ++c)
        out << (t.covered(r, c) ? QString() : t.cell(r, c).text);
    return out;
}

// xlrd's merged areas: first row, row after the last, first column, column after the last;
// the table starting at row top of the sheet.
QList<QList<int>> expectedMerges(const ReportTable& t, int top) {
    QList<QList<int>> out;
    for (const reports::Span& s : t.spans())
        out.push_back({top + s.row, top + s.lastRow() + 1, s.column, s.lastColumn() + 1});
    std::sort(out.begin(), out.end());
    return out;
}

QList<QList<int>> merges(const QJsonObject& sheet) {
    QList<QList<int>> out;
    for (const QJsonValue m : sheet["merged"].toArray()) {
        QList<int> area;
        for (const QJsonValue v : m.toArray())
            area << v.toInt();
        out.push_back(area);
    }
    return out;
}

const QString EventsTitle = u("КОРДАН : События за 01.03.2013 - 02.03.2013");

reports::ReportSettings settingsOf(reports::ReportGrid grid, const ReportTable& t) {
    reports::ReportSettings s = reports::reportSettings(grid, t.columnCount());
    if (grid == reports::ReportGrid::Events)
        s.title = EventsTitle;
    return s;
}

QJsonObject writeAndRead(const ReportTable& t, reports::ReportGrid grid, const QString& path) {
    const reports::XlsResult xls = reports::xlsWorkbook(t, settingsOf(grid, t));
    EXPECT_TRUE(xls.ok());
    EXPECT_TRUE(xls.bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")); // OLE2
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls.bytes);
    f.close();
    const QJsonArray sheets = readXls(path)["sheets"].toArray();
    EXPECT_EQ(sheets.size(), 1);
    return sheets.first().toObject();
}

// The title above the table, the table cell for cell below an empty row, every cell of it
// framed, the header and label columns bold on grey as printed.
TEST(Xls, EventTableReadsBackCellForCell) {
    TempDir dir;
    const ReportTable t = reports::eventsReport(sampleEvents());
    const QJsonObject sheet = writeAndRead(t, reports::ReportGrid::Events, dir.file("events.xls"));
    EXPECT_EQ(sheet["name"].toString(), u("События"));
    const int top = reports::XlsTitleRows;
    const std::vector<QStringList> cells = jsonCells(sheet);
    ASSERT_EQ(int(cells.size()), top + t.rowCount());
    EXPECT_EQ(cells[0][0], EventsTitle);
    EXPECT_EQ(cells[0].join("") + cells[1].join(""), EventsTitle);
    for (int r = 0; r < t.rowCount(); ++r)
        EXPECT_EQ(cells[size_t(top + r)], rowTexts(t, r)) << r;
    EXPECT_EQ(merges(sheet), expectedMerges(t, top));

    const QJsonArray wrap = sheet["wrap"].toArray();
    const QJsonArray align = sheet["align"].toArray();
    EXPECT_TRUE(wrap[top + 2].toArray()[10].toBool()); // "08:30\n08:45" wraps at its line break
    EXPECT_FALSE(wrap[top + 2].toArray()[14].toBool());
    EXPECT_EQ(align[top + 1].toArray()[0].toString(), "right"); // "Дата: 01.03.2013"
    EXPECT_EQ(align[top + 2].toArray()[0].toString(), "left");  // the ERD's label
    EXPECT_EQ(align[top + 2].toArray()[10].toString(), "center");

    const QJsonArray borders = sheet["borders"].toArray();
    const QJsonArray bold = sheet["bold"].toArray();
    const QJsonArray filled = sheet["filled"].toArray();
    EXPECT_TRUE(bold[0].toArray()[0].toBool()); // the title, larger, without a frame
    EXPECT_GT(sheet["points"].toArray()[0].toArray()[0].toDouble(), 10);
    EXPECT_EQ(borders[0].toArray()[0].toArray(), QJsonArray({0, 0, 0, 0}));
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) {
            SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(r).arg(c).toStdString());
            const QJsonValue at = borders[top + r].toArray()[c];
            EXPECT_EQ(at.toArray(), QJsonArray({1, 1, 1, 1})); // thin, empty cells too
            EXPECT_EQ(bold[top + r].toArray()[c].toBool(), t.isFixed(r, c));
            EXPECT_EQ(filled[top + r].toArray()[c].toBool(), t.isFixed(r, c));
        }
}

// Thousands of strings and one longer than a record: the string table goes on in
// continuation records, a string split between two of them.
TEST(Xls, LargeStringTableSurvivesContinuationRecords) {
    TempDir dir;
    ReportTable t(3, 1, 0);
    t.addRow();
    t.cell(0, 0).text = u("№");
    t.cell(0, 1).text = u("Номер метки");
    t.cell(0, 2).text = u("Место крепления");
    for (int i = 1; i <= 3000; ++i) {
        const int r = t.addRow();
        t.cell(r, 0).text = QString::number(i);
        t.cell(r, 1).text = QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')).toUpper();
        t.cell(r, 2).text = u("Электронная метка у входа в корпус № %1").arg(i);
    }
    QString longText;
    while (longText.size() < 9000)
        longText += u("Длинный текст описания; ");
    t.cell(1500, 2).text = longText;
    t.cell(1501, 2).text = u("строка 1\nстрока 2\nстрока 3");
    const QJsonObject sheet = writeAndRead(t, reports::ReportGrid::Marks, dir.file("big.xls"));
    const std::vector<QStringList> cells = jsonCells(sheet);
    const int top = reports::XlsTitleRows;
    ASSERT_EQ(int(cells.size()), top + t.rowCount());
    EXPECT_EQ(cells[0][0], u("КОРДАН : Электронные метки"));
    for (int r = 0; r < t.rowCount(); ++r)
        ASSERT_EQ(cells[size_t(top + r)], rowTexts(t, r)) << r;
    EXPECT_TRUE(sheet["wrap"].toArray()[top + 1501].toArray()[2].toBool());
}

TEST(Xls, WhatASheetCannotHoldIsRefusedNotCut) {
    ReportTable rows(1, 1, 0);
    for (int r = 0; r < reports::XlsMaxRows; ++r)
        rows.addRow();
    EXPECT_TRUE(reports::xlsWorkbook(rows, {}).ok());
    reports::ReportSettings titled;
    titled.title = u("КОРДАН : Электронные метки"); // its rows count too
    EXPECT_EQ(reports::xlsWorkbook(rows, titled).failure, reports::XlsFailure::TooManyRows);
    rows.addRow();
    EXPECT_EQ(reports::xlsWorkbook(rows, {}).failure, reports::XlsFailure::TooManyRows);

    ReportTable text(2, 1, 0);
    text.addRow();
    text.addRow();
    text.cell(1, 1).text = QString(reports::XlsMaxCellText + 1, u'ж');
    const reports::XlsResult r = reports::xlsWorkbook(text, {});
    EXPECT_EQ(r.failure, reports::XlsFailure::TextTooLong);
    EXPECT_EQ(r.row, 1);
    EXPECT_TRUE(r.bytes.isEmpty());
}

// A spreadsheet program opens the workbooks: LibreOffice turns them into CSV (cells), into
// HTML (merged areas as it understood them) and prints them: the event grid in landscape,
// scaled to the paper's width, so a week fits a few pages, each with the title.
TEST(Xls, LibreOfficeOpensTheWorkbooks) {
    if (!LibreOffice::program())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the .xls files are checked by "
                        "xlrd only";
    TempDir dir;
    ScratchRegister marks(
        true,
        {{"0000A1B2", u("Ворота <север> & \"склад\"")}, {"00000001", u("Пост 2\nвторой этаж")}},
        dir.path());
    const ReportTable tables[] = {reports::eventsReport(sampleEvents()),
                                  reports::registerReport(*marks.reg),
                                  reports::eventsReport(weekOfEvents())};
    const reports::ReportGrid grids[] = {reports::ReportGrid::Events, reports::ReportGrid::Marks,
                                         reports::ReportGrid::Events};
    const QStringList names = {dir.file("events.xls"), dir.file("marks.xls"), dir.file("week.xls")};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            reports::exportReport(tables[i], settingsOf(grids[i], tables[i]), names[i]).ok());
    LibreOffice lo;
    ASSERT_TRUE(
        lo.convert(names.mid(0, 2), "csv:Text - txt - csv (StarCalc):44,34,76", dir.file("csv")));
    ASSERT_TRUE(lo.convert(names.mid(0, 2), "html", dir.file("html")));
    ASSERT_TRUE(lo.convert(names, "pdf", dir.file("pdf")));
    const int top = reports::XlsTitleRows;
    for (int i = 0; i < 3; ++i) {
        const QString base = QFileInfo(names[i]).completeBaseName();
        SCOPED_TRACE(base.toStdString());
        const QString title = settingsOf(grids[i], tables[i]).title;
        const QString pdf = dir.file("pdf/" + base + ".pdf");
        const QSizeF page = pdfPageSize(pdf, 1);
        EXPECT_EQ(page.width() > page.height(), grids[i] == reports::ReportGrid::Events);
        const int pages = pdfPages(pdf);
        EXPECT_LE(pages, i == 2 ? 4 : 1); // all 26 columns across one page
        for (int n = 1; n <= pages; ++n) {
            const QString text = pdfText(pdf, n);
            EXPECT_TRUE(text.contains(title)) << n; // the page header
            EXPECT_TRUE(text.contains(u("Страница %1 из %2").arg(n).arg(pages))) << n;
        }
        if (i != 1) { // the header row whole on the first page
            EXPECT_TRUE(pdfText(pdf, 1).contains(u("23:00")));
        }
        if (i == 2)
            continue;
        const std::vector<QStringList> csv = readCsv(dir.file("csv/" + base + ".csv"));
        ASSERT_EQ(int(csv.size()), top + tables[i].rowCount());
        EXPECT_EQ(csv[0][0], title);
        for (int r = 0; r < tables[i].rowCount(); ++r)
            EXPECT_EQ(csv[size_t(top + r)], rowTexts(tables[i], r)) << r;
        expectHtmlTable(readHtml(dir.file("html/" + base + ".html")), tables[i], top);
    }
}

} // namespace
} // namespace kordan::test
