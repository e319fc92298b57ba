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

// xlrd's merged areas: first row, row after the last, first column, column after the last.
QList<QList<int>> expectedMerges(const ReportTable& t) {
    QList<QList<int>> out;
    for (const reports::Span& s : t.spans())
        out.push_back({s.row, s.lastRow() + 1, s.column, s.lastColumn() + 1});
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

QJsonObject writeAndRead(const ReportTable& t, reports::ReportGrid grid, const QString& path) {
    const reports::XlsResult xls =
        reports::xlsWorkbook(t, reports::reportSettings(grid, t.columnCount()));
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

TEST(Xls, EventTableReadsBackCellForCell) {
    TempDir dir;
    const ReportTable t = reports::eventsReport(sampleEvents());
    const QJsonObject sheet = writeAndRead(t, reports::ReportGrid::Events, dir.file("events.xls"));
    EXPECT_EQ(sheet["name"].toString(), u("События"));
    const std::vector<QStringList> cells = jsonCells(sheet);
    ASSERT_EQ(int(cells.size()), t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r)
        EXPECT_EQ(cells[size_t(r)], rowTexts(t, r)) << r;
    EXPECT_EQ(merges(sheet), expectedMerges(t));

    const QJsonArray wrap = sheet["wrap"].toArray();
    const QJsonArray align = sheet["align"].toArray();
    EXPECT_TRUE(wrap[2].toArray()[10].toBool()); // "08:30\n08:45" wraps at its line break
    EXPECT_FALSE(wrap[2].toArray()[14].toBool());
    EXPECT_EQ(align[1].toArray()[0].toString(), "right"); // "Дата:"
    EXPECT_EQ(align[2].toArray()[0].toString(), "left");  // the ERD's label
    EXPECT_EQ(align[2].toArray()[10].toString(), "center");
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
    ASSERT_EQ(int(cells.size()), t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r)
        ASSERT_EQ(cells[size_t(r)], rowTexts(t, r)) << r;
    EXPECT_TRUE(sheet["wrap"].toArray()[1501].toArray()[2].toBool());
}

TEST(Xls, WhatASheetCannotHoldIsRefusedNotCut) {
    ReportTable rows(1, 1, 0);
    for (int r = 0; r < reports::XlsMaxRows; ++r)
        rows.addRow();
    EXPECT_TRUE(reports::xlsWorkbook(rows, {}).ok());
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
// HTML (merged areas as it understood them) and prints them (the event grid in landscape).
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
                                  reports::registerReport(*marks.reg)};
    const reports::ReportGrid grids[] = {reports::ReportGrid::Events, reports::ReportGrid::Marks};
    const QString names[] = {dir.file("events.xls"), dir.file("marks.xls")};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            reports::exportReport(
                tables[i], reports::reportSettings(grids[i], tables[i].columnCount()), names[i])
                .ok());
    LibreOffice lo;
    ASSERT_TRUE(lo.convert({names[0], names[1]}, "csv:Text - txt - csv (StarCalc):44,34,76",
                           dir.file("csv")));
    ASSERT_TRUE(lo.convert({names[0], names[1]}, "html", dir.file("html")));
    ASSERT_TRUE(lo.convert({names[0], names[1]}, "pdf", dir.file("pdf")));
    for (int i = 0; i < 2; ++i) {
        const QString base = QFileInfo(names[i]).completeBaseName();
        SCOPED_TRACE(base.toStdString());
        const std::vector<QStringList> csv = readCsv(dir.file("csv/" + base + ".csv"));
        ASSERT_EQ(int(csv.size()), tables[i].rowCount());
        for (int r = 0; r < tables[i].rowCount(); ++r)
            EXPECT_EQ(csv[size_t(r)], rowTexts(tables[i], r)) << r;
        expectHtmlTable(readHtml(dir.file("html/" + base + ".html")), tables[i]);
        const QSizeF page = pdfPageSize(dir.file("pdf/" + base + ".pdf"), 1);
        EXPECT_EQ(page.width() > page.height(), grids[i] == reports::ReportGrid::Events);
    }
}

} // namespace
} // namespace kordan::test
