// The HTML page read back by Python's HTML parser; the RTF document opened by LibreOffice's
// word processor and read back as HTML.
#include "ReportFixture.h"
#include "reports/HtmlWriter.h"
#include "reports/ReportFile.h"
#include "reports/ReportSettings.h"
#include "reports/RtfWriter.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace kordan::test {
namespace {

using reports::ReportGrid;
using reports::ReportTable;

TEST(Html, EventTableWithMergesEscapedTextAndLineBreaks) {
    TempDir dir;
    const ReportTable t = reports::eventsReport(sampleEvents());
    reports::ReportSettings s = reports::reportSettings(ReportGrid::Events, t.columnCount());
    s.title = u("КОРДАН : События за 01.03.2013 - 02.03.2013");
    const QString path = dir.file("events.html");
    ASSERT_TRUE(reports::exportReport(t, s, path).ok());
    const QByteArray raw = dir.read("events.html");
    EXPECT_FALSE(raw.contains("<север>")); // escaped, not taken for a tag
    const QJsonObject page = readHtml(path);
    EXPECT_EQ(page["charset"].toString().toLower(), "utf-8");
    EXPECT_EQ(page["title"].toString(), s.title);
    EXPECT_EQ(page["text"].toString().simplified(), s.title); // on the page, above the table
    expectHtmlTable(page, t);

    // Exactly, not only up to white space: the label with its quotes, the two times.
    const QJsonArray rows = page["tables"].toArray()[0].toObject()["rows"].toArray();
    const QJsonArray row2 = rows[2].toArray();
    EXPECT_EQ(row2[1].toObject()["text"].toString(), t.cell(2, 1).text);
    EXPECT_EQ(row2[10].toObject()["text"].toString(), "08:30\n08:45");
    EXPECT_EQ(row2[0].toObject()["align"].toString(), "left");
    EXPECT_EQ(rows[1].toArray()[0].toObject()["align"].toString(), "right");
    EXPECT_EQ(rows[0].toArray()[0].toObject()["tag"].toString(), "th");
    EXPECT_EQ(row2[0].toObject()["tag"].toString(), "td");
}

// The page of marks has cell padding 2 and no wrapping; the ERD page keeps the defaults.
TEST(Html, MarksPageDoesNotWrap) {
    TempDir dir;
    ScratchRegister marks(true, {{"0000A1B2", u("Ворота")}}, dir.path());
    const ReportTable t = reports::registerReport(*marks.reg);
    for (const ReportGrid grid : {ReportGrid::Marks, ReportGrid::Erd}) {
        const QString path = dir.file(grid == ReportGrid::Marks ? "marks.html" : "erd.html");
        ASSERT_TRUE(reports::exportReport(t, reports::reportSettings(grid, 3), path).ok());
        const QJsonObject page = readHtml(path);
        const QJsonObject attrs = page["tables"].toArray()[0].toObject()["attrs"].toObject();
        if (grid == ReportGrid::Marks) {
            EXPECT_EQ(page["title"].toString(), u("КОРДАН : Электронные метки"));
            EXPECT_EQ(attrs["cellpadding"].toString(), "2");
            EXPECT_TRUE(attrs["style"].toString().contains("white-space: nowrap"));
        } else {
            EXPECT_EQ(page["title"].toString(), u("КОРДАН : Приборы регистрации событий"));
            EXPECT_FALSE(attrs.contains("cellpadding"));
            EXPECT_FALSE(attrs.contains("style"));
        }
        expectHtmlTable(page, t);
    }
}

TEST(Rtf, TextEscapes) {
    const std::pair<const char*, const char*> cases[] = {
        {"a{b}c\\d", "a\\{b\\}c\\\\d"},
        {"Я", "\\u1071\\'df"}, // with its Windows-1251 form for older readers
        {"€", "\\u8364\\'88"},
        {"✓", "\\u10003?"},         // no Windows-1251 form
        {"\xEF\xBF\xBD", "\\u-3?"}, // U+FFFD: signed 16 bits
        {"08:30\n08:45", "08:30\\line 08:45"},
        {"a\tb\x01", "a\\tab b"},
    };
    for (const auto& [text, rtf] : cases)
        EXPECT_EQ(reports::rtfText(u(text)), QByteArray(rtf)) << text;
}

// A word processor opens the documents: the title above the table, every row and merged
// area, the text intact, the event grid on landscape paper, every time whole on one line of
// its hour column.
TEST(Rtf, LibreOfficeOpensTheDocuments) {
    if (!LibreOffice::program())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the .rtf files are not read back";
    TempDir dir;
    ScratchRegister erd(false, {{"000102", u("Иванов {старший}\\смена\nвторая")}, {"000103", ""}},
                        dir.path());
    const ReportTable tables[] = {reports::eventsReport(sampleEvents()),
                                  reports::registerReport(*erd.reg)};
    const ReportGrid grids[] = {ReportGrid::Events, ReportGrid::Erd};
    QStringList files, titles;
    for (int i = 0; i < 2; ++i) {
        files << dir.file(i == 0 ? "events.rtf" : "erd.rtf");
        reports::ReportSettings s = reports::reportSettings(grids[i], tables[i].columnCount());
        if (i == 0)
            s.title = u("КОРДАН : События ПРС 'Иванов {ст.}' за 01.03.2013 - 02.03.2013");
        titles << s.title;
        ASSERT_TRUE(reports::exportReport(tables[i], s, files.back()).ok());
    }
    LibreOffice lo;
    ASSERT_TRUE(lo.convert(files, "html:HTML (StarWriter)", dir.file("html")));
    ASSERT_TRUE(lo.convert({files[0]}, "pdf", dir.file("pdf")));
    const QString printed = pdfText(dir.file("pdf/events.pdf"));
    for (const char* time : {"08:30", "08:45", "12:10", "23:59", "00:00", "07:00", "23:00"})
        EXPECT_TRUE(printed.contains(time)) << time << "\n" << printed.toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString html = dir.file("html/" + QFileInfo(files[i]).completeBaseName() + ".html");
        SCOPED_TRACE(html.toStdString());
        const QJsonObject read = readHtml(html);
        expectHtmlTable(read, tables[i]);
        EXPECT_TRUE(read["text"].toString().simplified().contains(titles[i]))
            << read["text"].toString().toStdString();
        QFile f(html);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray page = f.readAll();
        // The paper: A4, landscape for the event grid.
        EXPECT_TRUE(page.contains(i == 0 ? "size: 11.69in 8.27in" : "size: 8.27in 11.69in"));
    }
}

} // namespace
} // namespace kordan::test
