/*
 * Tests the main window's event query. The fixture builds a store of two marks, two holders and
 * seven events, sets the query controls, and presses BGetSelect to fill the EventGrid. shown()
 * flattens the grid into its two label columns plus each filled hour cell as "hour=text", so a
 * test can compare a whole table with one expectation. Other checks cover the grid's layout and
 * frozen columns, the plain EventsTable copy, the button states, the wait window and the error
 * box. SetUp pins the window's clock at 01.03.2013 12:00, so the three-day choice always covers
 * the same days.
 */
#include "store/Database.h"
#include "store/EventTable.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/events/EventGrid.h"
#include "window/store/StoreWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace kordan::test {
namespace {

// "Ворота", "Арка", "Иванов", "Петров" in Windows-1251.
const QByteArray Gate = "\xC2\xEE\xF0\xEE\xF2\xE0";
const QByteArray Arch = "\xC0\xF0\xEA\xE0";

// Fixture over a fixed store. Mark 00000003 in one event has no row in the marks table, so its
// grid row shows the bare number in place of a location.
class MainQueryTest : public StoreWindowTest {
protected:
    void SetUp() override {
        StoreWindowTest::SetUp();
        // The arguments are marks as number and location, holders as number and name, and events
        // as holder, mark, date and time. With now at 01.03.2013 the three-day span drops the
        // 26.02 event and the 02.03 event, and 28.02 has no events at all.
        makeStore(mainPath(), {{"00000001", Gate}, {"00000002", Arch}},
                  {{"000001", "\xC8\xE2\xE0\xED\xEE\xE2"}, {"000002", "\xCF\xE5\xF2\xF0\xEE\xE2"}},
                  {
                      {"000001", "00000001", "26.02.2013", "10:00"},
                      {"000001", "00000001", "27.02.2013", "10:05"},
                      {"000001", "00000001", "27.02.2013", "10:45"},
                      {"000001", "00000002", "27.02.2013", "23:10"},
                      {"000002", "00000003", "27.02.2013", "06:00"},
                      {"000002", "00000001", "01.03.2013", "00:15"},
                      {"000001", "00000001", "02.03.2013", "12:00"},
                  });
        start();
        // Taking the boxes here keeps any message shown during start out of the later takeBoxes()
        // checks.
        takeBoxes();
        // Set after start() and read when a query runs, so "the last three days" means 27.02 to
        // 01.03.
        world.now = QDateTime(QDate(2013, 3, 1), QTime(12, 0));
        // qobject_cast gives null if the table is not an EventGrid, and the assert then stops the
        // test before any grid call.
        grid = qobject_cast<window::EventGrid*>(test::widget<QTableWidget>(FMain, "ASGEvents"));
        ASSERT_TRUE(grid);
    }

    // click() on a disabled button does nothing, so the assert makes a query that never ran fail
    // here. An ASSERT inside a helper returns only from run(), so the test's own checks still
    // follow.
    void run() {
        ASSERT_TRUE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled());
        test::widget<QToolButton>(FMain, "BGetSelect")->click();
    }

    QString cell(int row, int column) const {
        const QTableWidgetItem* item = grid->item(row, column);
        // Cells without an item, such as those covered by a span or an empty hour, read as an
        // empty string.
        return item ? item->text() : QString();
    }
    // Columns 0 and 1, then the filled hour cells as "hour=text", of every row.
    std::vector<QStringList> shown() const {
        std::vector<QStringList> out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row{cell(r, 0), cell(r, 1)};
            // Column c holds hour c - 2, so an event at 10:05 sits in column 12 and comes out as
            // "10=10:05".
            for (int c = 2; c < grid->columnCount(); ++c)
                if (!cell(r, c).isEmpty())
                    row << QString::number(c - 2) + "=" + cell(r, c);
            out.push_back(row);
        }
        return out;
    }

    window::EventGrid* grid = nullptr;
};

TEST_F(MainQueryTest, LastThreeDaysOfAllErdsAsADayByHourGrid) {
    test::widget<QRadioButton>(FMain, "RBSelect3Days")->setChecked(true);
    run();
    // 01.03.2013 lists 27.02.2013 to 01.03.2013.
    const std::vector<QStringList> expected = {
        {u("Дата: 27.02.2013"), "", "0=27.02.2013"},
        {u("Иванов"), u("Ворота"), "10=10:05\n10:45"},
        {"", u("Арка"), "23=23:10"},
        {u("Петров"), "00000003", "6=06:00"},
        {u("Дата: 01.03.2013"), "", "0=01.03.2013"},
        {u("Петров"), u("Ворота"), "0=00:15"},
    };
    EXPECT_EQ(shown(), expected);

    // The look: header row, widths, merges, alignment, heights, two fixed columns.
    ASSERT_EQ(grid->columnCount(), 26);
    EXPECT_FALSE(grid->horizontalHeader()->isHidden());
    EXPECT_EQ(grid->horizontalHeader()->height(), 21);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), u("ПРС"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), u("Метка"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "0:00");
    EXPECT_EQ(grid->horizontalHeaderItem(25)->text(), "23:00");
    // At least the table's widths; every time and these short labels whole.
    const QFontMetrics fm = grid->fontMetrics();
    EXPECT_EQ(grid->columnWidth(0), 120);
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_GE(grid->columnWidth(2), 40);
    // Hour columns keep at least 40 pixels and are always wider than a time, so "00:00" is never
    // cut.
    EXPECT_GT(grid->columnWidth(2), fm.horizontalAdvance("00:00"));
    EXPECT_EQ(grid->columnWidth(25), grid->columnWidth(2));
    // A date row merges both label cells and all 24 hour cells into one.
    EXPECT_EQ(grid->columnSpan(0, 0), 2);
    EXPECT_EQ(grid->columnSpan(0, 2), 24);
    EXPECT_EQ(grid->rowSpan(1, 0), 2); // the ERD cell covers its two marks
    // The holder of row 3 has only one mark that day, so its cell spans one row.
    EXPECT_EQ(grid->rowSpan(3, 0), 1);
    EXPECT_EQ(grid->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(grid->item(1, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(grid->item(1, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(grid->item(1, 12)->textAlignment(), int(Qt::AlignCenter));
    // Row 1 holds two times in one cell, so it gets the height for two lines and is taller than
    // the one-line row 2.
    EXPECT_EQ(grid->rowHeight(1), grid->rowHeightFor(2));
    EXPECT_GT(grid->rowHeight(1), grid->rowHeight(2));
    // The frozen view shows only the two label columns (240 = 120 + 120). It copies the grid's
    // spans and row heights so its rows stay level with the scrolling part.
    EXPECT_EQ(grid->fixedColumns(), 2);
    QTableView* fixed = grid->fixedView();
    EXPECT_FALSE(fixed->isHidden());
    EXPECT_FALSE(fixed->isColumnHidden(1));
    EXPECT_TRUE(fixed->isColumnHidden(2));
    EXPECT_EQ(fixed->width(), 240);
    EXPECT_EQ(fixed->rowSpan(1, 0), 2);
    EXPECT_EQ(fixed->rowHeight(1), grid->rowHeight(1));

    // The same table as plain data, for printing and export.
    ASSERT_TRUE(FMain->EventsTable);
    // The plain table has one extra row on top, so grid row 1, column 12 is its row 2, column 12.
    EXPECT_EQ(FMain->EventsTable->rowCount(), grid->rowCount() + 1);
    EXPECT_EQ(FMain->EventsTable->cell(2, 12).text, "10:05\n10:45");

    // After the query the wait window is hidden but keeps its texts, and print and export are on
    // because rows were found.
    EXPECT_FALSE(grid->isHidden());
    EXPECT_FALSE(FWait->isVisible());
    EXPECT_EQ(FWait->windowTitle(), u("Формирование запроса"));
    EXPECT_EQ(FWait->LIteration->text(), u("Формирование запроса и вывод результатов на экран"));
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BPrnSelect")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BExptSelect")->isEnabled());
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(MainQueryTest, OneErdAndTheMarkOrderFromTheControls) {
    test::widget<QRadioButton>(FMain, "RBSelectPeriod")->setChecked(true);
    test::widget<QDateEdit>(FMain, "DTP1")->setDate(QDate(2013, 2, 27));
    // Start and end on the same day list only 27.02.
    test::widget<QDateEdit>(FMain, "DTP2")->setDate(QDate(2013, 2, 27));
    test::widget<QRadioButton>(FMain, "RBSelectERDOne")->setChecked(true);
    // With a single ERD chosen but none picked in the combo box, the query button stays off.
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled()); // nothing chosen yet
    test::widget<QComboBox>(FMain, "CBSelectERD")
        ->setCurrentIndex(test::widget<QComboBox>(FMain, "CBSelectERD")->findText(u("Иванов")));
    run();
    EXPECT_EQ(shown(), (std::vector<QStringList>{{u("Дата: 27.02.2013"), "", "0=27.02.2013"},
                                                 {u("Иванов"), u("Ворота"), "10=10:05\n10:45"},
                                                 {"", u("Арка"), "23=23:10"}}));
    // Grouping by location orders a holder's marks by location, so the two marks swap places
    // compared with the run above.
    test::widget<QRadioButton>(FMain, "RBGroupByLocation")->setChecked(true);
    run();
    EXPECT_EQ(shown(), (std::vector<QStringList>{{u("Дата: 27.02.2013"), "", "0=27.02.2013"},
                                                 {u("Иванов"), u("Арка"), "23=23:10"},
                                                 {"", u("Ворота"), "10=10:05\n10:45"}}));
    // An end before the start lists the start day only.
    test::widget<QRadioButton>(FMain, "RBSelectERDAll")->setChecked(true);
    test::widget<QDateEdit>(FMain, "DTP1")->setDate(QDate(2013, 3, 2));
    test::widget<QDateEdit>(FMain, "DTP2")->setDate(QDate(2013, 2, 1));
    // The period is not clipped at the window's clock: the 02.03 event, after now, is listed.
    run();
    EXPECT_EQ(shown(), (std::vector<QStringList>{{u("Дата: 02.03.2013"), "", "0=02.03.2013"},
                                                 {u("Иванов"), u("Ворота"), "12=12:00"}}));
}

TEST_F(MainQueryTest, LongLabelsWidenTheirColumnsWithinALimit) {
    // Raw SQL changes the store after SetUp, and the next run reads the new texts. The location
    // becomes a 36-character text and the holder name 200 characters.
    state.Db->exec("UPDATE marks SET location='Electronic mark 00000001 at the gate' WHERE "
                   "num_mark='00000001';"
                   "UPDATE erd SET holder='" +
                   QByteArray(200, 'x') + "' WHERE num_erd='000001';");
    test::widget<QRadioButton>(FMain, "RBSelect3Days")->setChecked(true);
    run();
    const int wanted =
        grid->fontMetrics().horizontalAdvance("Electronic mark 00000001 at the gate");
    // The location column grows to its text plus a margin of under 40 pixels.
    EXPECT_GT(grid->columnWidth(1), wanted);
    EXPECT_LT(grid->columnWidth(1), wanted + 40);
    EXPECT_EQ(grid->columnWidth(0), 320); // the limit; the hint holds the whole text
    EXPECT_EQ(grid->item(1, 0)->toolTip(), QString(200, 'x'));
    // The frozen view's width follows the two label columns when they change.
    EXPECT_EQ(grid->fixedView()->width(), grid->columnWidth(0) + grid->columnWidth(1));
}

TEST_F(MainQueryTest, NoEventsLeaveTheHeaderAndAnEmptyRowAndNothingToPrint) {
    test::widget<QRadioButton>(FMain, "RBSelectPeriod")->setChecked(true);
    test::widget<QDateEdit>(FMain, "DTP1")->setDate(QDate(2014, 1, 1));
    test::widget<QDateEdit>(FMain, "DTP2")->setDate(QDate(2014, 1, 31));
    // A month in 2014 matches no event.
    run();
    EXPECT_EQ(grid->columnCount(), 26);
    EXPECT_EQ(grid->rowCount(), 1);
    // The result is the header and one empty row, with print and export off while the query stays
    // available.
    EXPECT_EQ(shown(), (std::vector<QStringList>{{"", ""}}));
    EXPECT_FALSE(grid->horizontalHeader()->isHidden());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BPrnSelect")->isEnabled());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BExptSelect")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled());

    // Switching the store empties the grid to one cell.
    FMain->ClearGrid();
    EXPECT_EQ(grid->columnCount(), 1);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid->fixedView()->isHidden());
    EXPECT_FALSE(FMain->EventsTable);
}

TEST_F(MainQueryTest, StatementThatCannotBePreparedShowsTheErrorBox) {
    // With the marks table gone the query cannot be prepared, which must give exactly one error
    // box.
    state.Db->exec("DROP TABLE marks;");
    test::widget<QRadioButton>(FMain, "RBSelect3Days")->setChecked(true);
    run();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Error);
    EXPECT_EQ(boxes[0].text,
              u("Ошибка выполнения запроса. Рекомендуется перезапустить программу."));
    EXPECT_EQ(boxes[0].caption, u("База данных"));
    // The failed query leaves the same empty 26-column grid as a query with no rows.
    EXPECT_EQ(grid->columnCount(), 26);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BPrnSelect")->isEnabled());
    EXPECT_FALSE(FWait->isVisible());
    EXPECT_FALSE(grid->isHidden());
}

TEST_F(MainQueryTest, WithoutAStoreTheGridKeepsOneEmptyCell) {
    test::widget<QRadioButton>(FMain, "RBSelect3Days")->setChecked(true);
    // The first run fills the grid, so the later checks show that it is emptied.
    run();
    state.Db.reset();
    // Called directly, after the store has been reset, to run the query with no store open. No box
    // may appear and the grid shrinks to one cell.
    FMain->BGetSelectClick();
    EXPECT_EQ(grid->columnCount(), 1);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BPrnSelect")->isEnabled());
    EXPECT_TRUE(takeBoxes().empty());
}

} // namespace
} // namespace kordan::test
