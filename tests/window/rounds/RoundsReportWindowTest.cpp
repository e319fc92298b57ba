// The tab "Обходы": the report grid's rows and colours, printing and saving, and another
// installation's store that is only read.
#include "support/WidgetLookup.h"
#include "window/rounds/RoundsWindow.h"

#include <QRadioButton>

namespace kordan::test {
namespace {

// Rows are expected in date order and then by time, three rounds per day; each status colour is
// checked on every cell of its row.
TEST_F(RoundsWindowTest, TheReportGridListsTheRoundsInTheirStatusColours) {
    saveNightRoute();
    // The report covers two days, so the grid should hold six rounds.
    runReport(QDate(2013, 12, 8), QDate(2013, 12, 9));
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(column("ASGRounds", 0), QStringList({"08.12.2013", "08.12.2013", "08.12.2013",
                                                   "09.12.2013", "09.12.2013", "09.12.2013"}));
    EXPECT_EQ(column("ASGRounds", 2),
              QStringList({"20:00", "21:00", "22:00", "20:00", "21:00", "22:00"}));
    const QStringList statuses = {u("Выполнен"), u("Нарушен порядок"), u("Неполный"),
                                  u("Пропущен"), u("Пропущен"),        u("Пропущен")};
    EXPECT_EQ(column("ASGRounds", 4), statuses);
    // Row 2 is the incomplete round, and column 5 names the mark it lacked.
    EXPECT_EQ(column("ASGRounds", 5)[2], u("Склад"));
    EXPECT_EQ(column("ASGRounds", 8)[0], u("Иванов"));
    // Only four kinds are listed, because rows 3 to 5 are all missed; qMin folds them onto the
    // last entry. For example, row 4 gives qMin(4,3) = 3, which is Missed.
    const rounds::RoundStatus kinds[] = {rounds::RoundStatus::Done, rounds::RoundStatus::OutOfOrder,
                                         rounds::RoundStatus::Incomplete,
                                         rounds::RoundStatus::Missed};
    auto* grid = child<QTableWidget>("ASGRounds");
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QColor want(QRgb(rounds::statusColour(kinds[qMin(r, 3)])));
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_EQ(grid->item(r, c)->background().color(), want) << r << "," << c;
    }
    // Different colours for different statuses.
    EXPECT_NE(grid->item(0, 0)->background().color(), grid->item(3, 0)->background().color());
    // The route summary has a single row, for the one route, with six rounds in column 1.
    EXPECT_EQ(column("ASGRouteSummary", 0), QStringList({u("Вечер")}));
    EXPECT_EQ(column("ASGRouteSummary", 1), QStringList({"6"}));
    EXPECT_EQ(column("ASGRouteSummary", 5), QStringList({"3"}));
    // The mark summary gives one row per mark of the route with its count in column 2.
    EXPECT_EQ(column("ASGMarkSummary", 1), QStringList({u("Ворота"), u("Склад")}));
    EXPECT_EQ(column("ASGMarkSummary", 2), QStringList({"3", "2"}));
}

TEST_F(RoundsWindowTest, TheReportPrintsAndSavesWithItsTitle) {
    saveNightRoute();
    auto* print = child<QToolButton>("BPrnRounds");
    // The button is checked again after a report has run, to show that the report is what enables
    // it.
    EXPECT_FALSE(print->isEnabled()); // nothing to print before a report
    // Index 1 picks the saved route, so the printed title names it.
    child<QComboBox>("CBRoundsRoute")->setCurrentIndex(1);
    runReport(QDate(2013, 12, 8), QDate(2013, 12, 9));
    ASSERT_TRUE(print->isEnabled());

    const QString pdf = dir.file("rounds.pdf");
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // The hook stands in for the user. It records the orientation the window set before the dialog
    // opened, sends the output to a PDF file, and returns true to accept.
    world.printDialog = [&](QPrintDialog* d) {
        QPrinter* p = d->printer();
        orientation = p->pageLayout().orientation();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        p->setPrintRange(QPrinter::AllPages);
        return true;
    };
    print->click();
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    const QString text = pdfText(pdf).simplified();
    // The title carries the route and the period, and the PDF must also contain all four status
    // words, both summary headings and the page footer.
    for (const char* expected :
         {"КОРДАН : Обходы маршрута 'Вечер' за 08.12.2013 - 09.12.2013", "Выполнен",
          "Нарушен порядок", "Неполный", "Пропущен", "Сводка по маршрутам", "Сводка по меткам",
          "Иванов", "Страница 1 из 1"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();

    const QString xls = dir.file("rounds.xls");
    // The save dialog is answered with a fixed path, so the export writes without asking.
    world.fileDialog = [xls](QFileDialog*) {
        return xls;
    };
    child<QToolButton>("BExptRounds")->click();
    EXPECT_TRUE(takeBoxes().empty());
    const QJsonObject book = readXls(xls);
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_FALSE(sheets.isEmpty());
    const std::vector<QStringList> cells = jsonCells(sheets[0].toObject());
    // Rows of the first day are picked out by their date cell. The row.size() guard skips short
    // rows such as summary headings.
    QStringList statuses;
    for (const QStringList& row : cells)
        if (row.size() > 4 && row[0] == "08.12.2013")
            statuses << row[4];
    EXPECT_EQ(statuses, QStringList({u("Выполнен"), u("Нарушен порядок"), u("Неполный")}));
    bool summary = false;
    for (const QStringList& row : cells)
        summary = summary || row.value(0) == u("Сводка по маршрутам");
    EXPECT_TRUE(summary);
}

TEST_F(RoundsWindowTest, AnotherInstallationsStoreIsReportedOnAndNeverWritten) {
    TempDir other;
    const QString otherStore = QDir(other.path()).filePath("kordan.dbs");
    makeStore(otherStore, {{"0000A1B2", cp("Ворота")}}, {},
              {{"000102", "0000A1B2", "08.12.2013", "20:10"}});
    {
        // The route is written in an inner scope so the connection is gone before the file's bytes
        // are taken at the snapshot below.
        auto db = store::Database::open(otherStore, store::Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
        store::Route r;
        r.name = u("Чужой");
        r.marks = QStringList{"0000A1B2"};
        r.shiftStart = "20:00";
        r.shiftEnd = "22:00";
        r.intervalMinutes = 60;
        ASSERT_TRUE(store::saveRoute(*db, r).ok);
    }
    // This snapshot is the reference. The store must still match it after the report and after
    // closing.
    const QByteArray bytes = fileBytes(otherStore);
    state.StoragePath = other.path();
    // Checking the radio button opens the store at StoragePath. The box it shows is discarded by
    // takeBoxes.
    test::widget<QRadioButton>(FMain, "RBSetPathDB")->setChecked(true);
    takeBoxes();
    ASSERT_TRUE(state.OtherStoreOpen);

    EXPECT_EQ(column("ASGRoutes", 0), QStringList({u("Чужой")}));
    // Every route editing button must be off while the store is another installation's.
    for (const char* b : {"BAddRoute", "BEditRoute", "BDelRoute", "BLoadRoutes"})
        EXPECT_FALSE(child<QToolButton>(b)->isEnabled()) << b;
    auto* note = child<QLabel>("LRoutesNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(u("только для чтения")));

    // A one-day report over a shift from 20:00 to 22:00 with a 60-minute interval gives two
    // rounds. The event at 20:10 makes the first one done.
    runReport(QDate(2013, 12, 8), QDate(2013, 12, 8));
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(column("ASGRounds", 4), QStringList({u("Выполнен"), u("Пропущен")}));
    // closeBase is the point where the main store would be compacted. The byte comparison proves
    // this store is not written.
    FMain->closeBase();
    EXPECT_EQ(fileBytes(otherStore), bytes);
}

} // namespace
} // namespace kordan::test
