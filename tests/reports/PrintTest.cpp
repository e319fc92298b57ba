// Printing to PDF files, read back with pdftotext and pdfinfo: titles, page numbers, the
// fixed rows and columns on every page, no row lost or printed twice at a page break.
#include "ReportFixture.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportSettings.h"
#include "store/Register.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <gtest/gtest.h>
#include <map>

namespace kordan::test {
namespace {

using reports::ReportGrid;
using reports::ReportSettings;
using reports::ReportTable;

constexpr double A4Short = 595.3, A4Long = 841.9; // points

reports::PrintResult printPdf(const ReportTable& t, const ReportSettings& s, const QString& path,
                              QPageSize::PageSizeId size = QPageSize::A4, int first = 0,
                              int last = 0) {
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(size));
    return reports::printReport(t, s, pdf, first, last);
}

std::vector<std::pair<QString, QString>> marks(int n) {
    std::vector<std::pair<QString, QString>> out;
    for (int i = 1; i <= n; ++i)
        out.emplace_back(QStringLiteral("%1").arg(0xA000 + i, 8, 16, QLatin1Char('0')).toUpper(),
                         u("Пост охраны № %1").arg(i));
    return out;
}

// 170 marks: three portrait pages at any sensible font; every number once, the header and
// the title on every page, the page numbers at the foot.
TEST(Print, RegisterRunsOverPagesWithItsHeaderOnEach) {
    TempDir dir;
    ScratchRegister r(true, marks(170), dir.path());
    const ReportTable t = reports::registerReport(*r.reg);
    const ReportSettings s = reports::reportSettings(ReportGrid::Marks, t.columnCount());
    const QString pdf = dir.file("marks.pdf");
    const reports::PrintResult result = printPdf(t, s, pdf);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(result.printed, 3);
    ASSERT_EQ(pdfPages(pdf), 3);

    QString all;
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdf, page);
        all += text;
        EXPECT_TRUE(text.contains(u("КОРДАН : Электронные метки"))) << page;
        EXPECT_TRUE(text.contains(u("Номер метки"))) << page;
        EXPECT_TRUE(text.contains(u("Место крепления"))) << page;
        EXPECT_TRUE(text.contains(u("Страница %1 из 3").arg(page))) << text.toStdString();
        const QSizeF size = pdfPageSize(pdf, page);
        EXPECT_NEAR(size.width(), A4Short, 1);
        EXPECT_NEAR(size.height(), A4Long, 1);
    }
    for (const auto& [number, text] : marks(170)) {
        EXPECT_EQ(all.count(number), 1) << number.toStdString();
        EXPECT_EQ(all.count(text + "\n"), 1) << text.toStdString();
    }
}

// The chosen pages only, numbered among all of them; a range past the end prints nothing.
TEST(Print, PageRange) {
    TempDir dir;
    ScratchRegister r(false, marks(170), dir.path());
    const ReportTable t = reports::registerReport(*r.reg);
    const ReportSettings s = reports::reportSettings(ReportGrid::Erd, t.columnCount());
    const QString pdf = dir.file("erd.pdf");
    const reports::PrintResult result = printPdf(t, s, pdf, QPageSize::A4, 2, 3);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.printed, 2);
    ASSERT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(pdfText(pdf, 1).contains(u("Страница 2 из 3")));
    EXPECT_TRUE(pdfText(pdf, 2).contains(u("Страница 3 из 3")));
    EXPECT_TRUE(pdfText(pdf, 1).contains(u("КОРДАН : Приборы регистрации событий")));
    EXPECT_FALSE(pdfText(pdf, 0).contains(marks(1)[0].first));

    const QString none = dir.file("none.pdf");
    const reports::PrintResult past = printPdf(t, s, none, QPageSize::A4, 4, 9);
    EXPECT_EQ(past.failure, reports::PrintFailure::NoPagesInRange);
    EXPECT_EQ(past.printed, 0);
    EXPECT_FALSE(QFileInfo::exists(none));

    // A device that cannot start (here a file in a folder that is not there).
    const reports::PrintResult failed = printPdf(t, s, dir.file("missing/erd.pdf"));
    EXPECT_EQ(failed.failure, reports::PrintFailure::DeviceFailed);
    EXPECT_EQ(failed.printed, 0);
}

// The event grid: landscape, its title, merged and multi-line cells as shown, labels whole.
TEST(Print, EventGridOnLandscapePage) {
    TempDir dir;
    const ReportTable t = reports::eventsReport(sampleEvents());
    ReportSettings s = reports::reportSettings(ReportGrid::Events, t.columnCount());
    s.title = reports::eventsTitle(std::nullopt, QDate(2013, 3, 1), QDate(2013, 3, 2));
    const QString pdf = dir.file("events.pdf");
    ASSERT_TRUE(printPdf(t, s, pdf).ok());
    ASSERT_EQ(pdfPages(pdf), 1);
    const QSizeF size = pdfPageSize(pdf, 1);
    EXPECT_NEAR(size.width(), A4Long, 1);
    EXPECT_NEAR(size.height(), A4Short, 1);
    const QString text = pdfText(pdf).simplified();
    for (const char* expected :
         {"КОРДАН : События за 01.03.2013 - 02.03.2013", "Страница 1 из 1", "Дата:", "01.03.2013",
          "02.03.2013", "Иванов И.И.", "000102", "0000A1B2", "08:30", "08:45", "12:10", "23:59",
          "00:00", "07:00", "0:00", "23:00", "север", "склад"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(u("Иванов И.И.")), 2); // once per day: merged over its marks
}

// Paper narrower than the grid: the hour columns go on in a second page across, with the
// header row and the ERD and mark columns again on it.
TEST(Print, WideEventGridSplitsByColumnsRepeatingTheLabels) {
    TempDir dir;
    const ReportTable t = reports::eventsReport(sampleEvents());
    ReportSettings s = reports::reportSettings(ReportGrid::Events, t.columnCount());
    s.title = u("КОРДАН : События за 01.03.2013");
    const QString pdf = dir.file("a5.pdf");
    const reports::PrintResult result = printPdf(t, s, pdf, QPageSize::A5);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.pages, 2);
    const QString first = pdfText(pdf, 1), second = pdfText(pdf, 2);
    for (const QString& page : {first, second}) {
        EXPECT_TRUE(page.contains(u("КОРДАН : События за 01.03.2013")));
        EXPECT_TRUE(page.contains(u("ПРС")));
        EXPECT_TRUE(page.contains(u("Метка")));
        EXPECT_TRUE(page.contains(u("Иванов И.И.")));
        EXPECT_TRUE(page.contains(u("Пост 2")));
        EXPECT_TRUE(page.contains(u("01.03.2013"))); // the date row's merged cell on both
    }
    EXPECT_TRUE(first.contains(u("08:30")));
    EXPECT_TRUE(first.contains(u("0:00")));
    EXPECT_FALSE(first.contains(u("23:59")));
    EXPECT_TRUE(second.contains(u("23:59")));
    EXPECT_TRUE(second.contains(u("23:00")));
    EXPECT_FALSE(second.contains(u("08:30")));
    EXPECT_TRUE(first.contains(u("Страница 1 из 2")));
    EXPECT_TRUE(second.contains(u("Страница 2 из 2")));
}

// Sixty touches in one hour make a row taller than a page: it goes on over the next page,
// every time printed once.
TEST(Print, RowTallerThanAPageIsCutBetweenLines) {
    TempDir dir;
    store::EventTable events;
    QStringList times;
    for (int m = 0; m < 60; ++m) {
        times << QStringLiteral("09:%1").arg(m, 2, 10, QLatin1Char('0'));
        events.add(u("Петров"), u("Склад"), "05.03.2013", times.back());
    }
    events.add(u("Петров"), u("Ворота"), "05.03.2013", "10:15");
    const ReportTable t = reports::eventsReport(events);
    ReportSettings s = reports::reportSettings(ReportGrid::Events, t.columnCount());
    s.title = u("КОРДАН : События за 05.03.2013");
    const QString pdf = dir.file("tall.pdf");
    const reports::PrintResult result = printPdf(t, s, pdf);
    ASSERT_TRUE(result.ok());
    ASSERT_GE(result.pages, 2);
    QString all;
    for (int page = 1; page <= result.pages; ++page) {
        const QString text = pdfText(pdf, page);
        EXPECT_TRUE(text.contains(u("ПРС"))) << page;
        all += text;
    }
    for (const QString& time : times)
        EXPECT_EQ(all.count(time), 1) << time.toStdString();
    EXPECT_EQ(all.count(u("10:15")), 1);
}

// A week of rounds runs over several pages: every page names the date of each ERD row on it,
// a page that goes on inside a day under that day's date row repeated.
TEST(Print, EveryPageOfAWeekNamesItsDates) {
    TempDir dir;
    std::vector<std::pair<QString, QString>> labelDates; // an ERD row's label, its date
    for (int day = 1; day <= 7; ++day)
        for (int erd = 1; erd <= 6; ++erd)
            labelDates.emplace_back(QStringLiteral("R%1-%2").arg(day).arg(erd),
                                    QDate(2013, 3, day).toString("dd.MM.yyyy"));
    const ReportTable t = reports::eventsReport(weekOfEvents());
    ReportSettings s = reports::reportSettings(ReportGrid::Events, t.columnCount());
    s.title = u("КОРДАН : События за 01.03.2013 - 07.03.2013");
    const QString pdf = dir.file("week.pdf");
    const reports::PrintResult result = printPdf(t, s, pdf);
    ASSERT_TRUE(result.ok());
    ASSERT_GE(result.pages, 3);
    int dateRows = 0;
    std::map<QString, int> seen;
    for (int page = 1; page <= result.pages; ++page) {
        const QString text = pdfText(pdf, page);
        EXPECT_TRUE(text.contains(u("Дата: "))) << page;
        for (const auto& [label, date] : labelDates)
            if (text.contains(label + "\n") || text.contains(label + " ")) {
                ++seen[label];
                EXPECT_TRUE(text.contains(u("Дата: ") + date))
                    << label.toStdString() << " on page " << page << "\n"
                    << text.toStdString();
            }
        dateRows += int(text.count(u("Дата: ")));
    }
    EXPECT_GT(dateRows, 7); // some day went on over a page, its date row repeated
    for (const auto& [label, date] : labelDates)
        EXPECT_EQ(seen[label], 1) << label.toStdString(); // every row printed once
}

} // namespace
} // namespace kordan::test
