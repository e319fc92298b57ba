/*
 * Drives the main window's register tabs for marks and ERDs against a real store file, which
 * StoreWindowTest opens and RawDb reads back behind the window's back. Each test queues answers
 * for the edit dialog or the question boxes, calls a window handler directly and checks both the
 * grid and the stored bytes. Location and description texts are kept in Windows-1251, so tests
 * compare decoded strings on screen with raw bytes in the database. Tests depend on the fixture's
 * three marks and two ERDs, the second ERD having an empty description.
 */
#include "store/Register.h"
#include "store/RegisterUpdate.h"
#include "support/QtPrinters.h"
#include "support/WidgetLookup.h"
#include "window/RegisterGrid.h"
#include "window/TFEdit.h"
#include "window/TFMain.h"
#include "window/Windows.h"
#include "window/store/StoreWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kordan::test {
namespace {

class MainRegistersTest : public StoreWindowTest {
protected:
    // The marks come in number order and the second ERD has no description, so it is listed by its
    // number.
    void SetUp() override {
        StoreWindowTest::SetUp();
        makeStore(mainPath(),
                  {{"00000001", "\xC2\xF5\xEE\xE4 \xB9 1"},                   // Вход № 1
                   {"00000002", "\xD1\xEA\xEB\xE0\xE4 \xAB\xC5\xEB\xFC\xBB"}, // Склад «Ель»
                   {"00000003", "\xCA\xEE\xF0\xEF\xF3\xF1 \xC1"}},            // Корпус Б
                  {{"000001", "\xCF\xE5\xF2\xF0\xEE\xE2"}, {"000002", ""}}); // Петров
        // The window is started before takeBoxes clears any message boxes that opening the store
        // produced, so each test starts with an empty box record.
        start();
        takeBoxes();
    }

    QByteArray storedLocation(const char* number) {
        RawDb raw(mainPath());
        for (const auto& row : raw.rows("SELECT num_mark, location FROM marks"))
            if (row[0] == number)
                return row[1];
        return "<none>";
    }
};

// Quotes and an SQL fragment in the new text must be stored as data: the marks table survives and
// the other two rows keep their exact bytes.
TEST_F(MainRegistersTest, Windows1251TextsShowAndSurviveAnEditOfAnotherRow) {
    EXPECT_EQ(gridColumn("ASGMarks", 2),
              QStringList({u("Вход № 1"), u("Склад «Ель»"), u("Корпус Б")}));
    answerEdit(u("Проходная 'Север\"; DROP TABLE marks;--"));
    // Handler rows are 1-based here: row 3 is the third grid row, whose text is column index 2 of
    // gridColumn.
    FMain->ASGMarksDblClickCell(3, 2);
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(gridColumn("ASGMarks", 2),
              QStringList(
                  {u("Вход № 1"), u("Склад «Ель»"), u("Проходная 'Север\"; DROP TABLE marks;--")}));
    EXPECT_EQ(storedLocation("00000001"), QByteArray("\xC2\xF5\xEE\xE4 \xB9 1"));
    EXPECT_EQ(storedLocation("00000002"), QByteArray("\xD1\xEA\xEB\xE0\xE4 \xAB\xC5\xEB\xFC\xBB"));
    // The stored value is the Windows-1251 form of the typed text, with the ASCII quotes and SQL
    // fragment unchanged.
    EXPECT_EQ(storedLocation("00000003"),
              QByteArray("\xCF\xF0\xEE\xF5\xEE\xE4\xED\xE0\xFF '\xD1\xE5\xE2\xE5\xF0"
                         "\"; DROP TABLE marks;--"));

    // What a later start reads back is what was typed.
    state = ProgramState();
    // Resetting the state and starting again reloads everything from the file, so the check below
    // reads the database, not the grid left from the edit.
    start();
    EXPECT_EQ(gridColumn("ASGMarks", 2)[2], u("Проходная 'Север\"; DROP TABLE marks;--"));
}

// A double-click on the number column also opens the dialog for that row, and the answer lands in
// the text column.
TEST_F(MainRegistersTest, EditDialogShowsTheRowAndSavesOnlyAfterAChange) {
    auto seen = answerEdit(u("Ворота"));
    FMain->ASGMarksDblClickCell(1, 1);
    ASSERT_TRUE(seen->has_value());
    EXPECT_EQ((*seen)->l1, u("Номер метки:"));
    EXPECT_EQ((*seen)->l2, u("Место крепления:"));
    EXPECT_EQ((*seen)->e1, "00000001");
    EXPECT_EQ((*seen)->e2, u("Вход № 1"));
    // Save stays disabled while the fields still hold the row's own values.
    EXPECT_FALSE((*seen)->saveEnabled);
    EXPECT_EQ(gridColumn("ASGMarks", 2)[0], u("Ворота"));

    seen = answerEdit(u("Иванов"));
    FMain->ASGERDDblClickCell(2, 2);
    ASSERT_TRUE(seen->has_value());
    EXPECT_EQ((*seen)->l1, u("Номер ПРС:"));
    EXPECT_EQ((*seen)->l2, u("Описание:"));
}

// An empty answer does not store an empty location: the mark's number is saved in its place, in
// the grid and the file alike.
TEST_F(MainRegistersTest, EmptiedTextStoresTheNumber) {
    answerEdit(QString());
    FMain->ASGMarksDblClickCell(2, 2);
    EXPECT_EQ(gridColumn("ASGMarks", 2)[1], "00000002");
    EXPECT_EQ(storedLocation("00000002"), "00000002");
}

// The edit dialog is modal, so its steps run from a zero-delay timer that fires inside the
// dialog's event loop after it opens; the double-click below only returns once the dialog is
// closed.
TEST_F(MainRegistersTest, TextOutsideWindows1251IsRefusedWithAMessage) {
    // The window stays open with the text after the box, and saves it once changed.
    struct {
        bool openAfterBox = false;
        QString textAfterBox;
        size_t boxes = 0;
    } seen;
    QTimer::singleShot(0, [&] {
        FEdit->E2->selectAll();
        FEdit->E2->insert(u("Склад 😀 北"));
        QTest::keyClick(FEdit->E2, Qt::Key_Return); // Enter saves
        // Snapshot taken right after the refused save: the dialog is still visible, the text is
        // untouched and exactly one box was shown.
        seen = {FEdit->isVisible(), FEdit->E2->text(), prompt.boxes.size()};
        FEdit->E2->setText(u("Склад 2"));
        FEdit->NxBApply->click();
    });
    FMain->ASGMarksDblClickCell(2, 2);
    EXPECT_TRUE(seen.openAfterBox);
    EXPECT_EQ(seen.textAfterBox, u("Склад 😀 北"));
    EXPECT_EQ(seen.boxes, 1u);
    EXPECT_FALSE(FEdit->isVisible());
    EXPECT_EQ(gridColumn("ASGMarks", 2)[1], u("Склад 2"));
    takeBoxes();

    // Second pass: the same text is answered again, this time ending in a cancel after the error
    // box.
    answerEdit(u("Склад 😀 北")); // given up: cancelled after the box
    FMain->ASGMarksDblClickCell(2, 2);
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Error);
    EXPECT_EQ(boxes[0].caption, u("Ошибка БД"));
    // The box names the characters that cannot be encoded, listed together without the space
    // between them.
    EXPECT_TRUE(boxes[0].text.contains(u("😀北"))) << boxes[0].text.toStdString();
    EXPECT_EQ(gridColumn("ASGMarks", 2)[1], u("Склад 2"));
    // Neither the grid nor the file took the refused text; both keep what the first pass saved.
    EXPECT_EQ(storedLocation("00000002"), QByteArray("\xD1\xEA\xEB\xE0\xE4 2"));
}

// The dialog did open (seen has a value), but the cancel leaves the row and shows no box.
TEST_F(MainRegistersTest, CancelledEditChangesNothing) {
    auto seen = answerEdit(std::nullopt);
    FMain->ASGMarksDblClickCell(1, 2);
    EXPECT_TRUE(seen->has_value());
    EXPECT_EQ(gridColumn("ASGMarks", 2)[0], u("Вход № 1"));
    EXPECT_TRUE(takeBoxes().empty());
}

// Row 0 is the header, column 0 the row number, and row 4 lies past the three marks, so no cell in
// the list opens the dialog.
TEST_F(MainRegistersTest, DoubleClickOutsideTheRowsOpensNoDialog) {
    const struct { int row, col; } cells[] = {{0, 1}, {1, 0}, {4, 1}};
    for (const auto& c : cells) {
        auto seen = answerEdit(u("x"));
        FMain->ASGMarksDblClickCell(c.row, c.col);
        QApplication::processEvents();
        EXPECT_FALSE(seen->has_value()) << c.row << "," << c.col;
    }
    // With the main store marked closed, even a valid cell opens nothing and the file keeps its
    // bytes.
    state.MainStoreOpen = false; // as while the other store is open
    auto seen = answerEdit(u("x"));
    FMain->ASGMarksDblClickCell(1, 2);
    QApplication::processEvents();
    EXPECT_FALSE(seen->has_value());
    EXPECT_EQ(storedLocation("00000001"), QByteArray("\xC2\xF5\xEE\xE4 \xB9 1"));
}

TEST_F(MainRegistersTest, ErdEditRebuildsTheErdList) {
    // After the edit the ERD list is rebuilt in sorted order and the combo box no longer has a
    // current item.
    test::widget<QComboBox>(FMain, "CBSelectERD")->setCurrentIndex(0);
    answerEdit(u("Абрамов"));
    FMain->ASGERDDblClickCell(2, 2);
    EXPECT_EQ(erdList(), QStringList({u("Абрамов"), u("Петров")}));
    EXPECT_EQ(test::widget<QComboBox>(FMain, "CBSelectERD")->currentIndex(), -1);
}

// The cases run in turn on the same store, so each one starts from what the previous case left.
TEST_F(MainRegistersTest, DeletingAskSelectedOrAllAndNoKeepsEverything) {
    const struct {
        const char* name;
        std::initializer_list<int> rows;
        bool yes;
        const char* question;
        QStringList left;
    } cases[] = {
        {"no",
         {0},
         false,
         "Вы действительно хотите удалить выделенные записи?",
         {"00000001", "00000002", "00000003"}},
        {"some", {0, 2}, true, "Вы действительно хотите удалить выделенные записи?", {"00000002"}},
        {"the one left counts as all",
         {0},
         true,
         "Вы действительно хотите удалить все записи?",
         {""}},
    };
    // Third case: selecting the last remaining row counts as deleting all, so the question changes
    // wording; the grid then shows a single empty row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectRows("ASGMarks", c.rows);
        prompt.answers = {c.yes};
        FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelMark"));
        const std::vector<Box> boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Kind::Question);
        EXPECT_EQ(boxes[0].text, u(c.question));
        EXPECT_EQ(boxes[0].caption, u("Подтверждение"));
        EXPECT_EQ(gridColumn("ASGMarks", 1), c.left);
    }
    RawDb raw(mainPath());
    EXPECT_TRUE(raw.rows("SELECT * FROM marks").empty());
    // With the register empty, delete, print and export are disabled and the number column shrinks
    // to 20 pixels.
    for (QToolButton* b : test::widgets<QToolButton>(FMain, {"BDelMark", "BPrnMark", "BExptMark"}))
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->columnWidth(0), 20);
}

// A filled register has a current row from the start, and what is deleted follows the
// selection: with none, nothing is asked and nothing deleted.
TEST_F(MainRegistersTest, AFilledRegisterHasACurrentRowAndNoSelectionDeletesNothing) {
    // Both grids start with row 0 current and selected, without any user action.
    for (const char* grid : {"ASGMarks", "ASGERD"}) {
        auto* view = FMain->findChild<QTableView*>(grid);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1) << grid;
        EXPECT_EQ(view->selectionModel()->currentIndex().row(), 0) << grid;
    }
    // A current row without a selection is not enough: the delete asks nothing and removes
    // nothing.
    test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->clearSelection();
    FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelMark"));
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"00000001", "00000002", "00000003"}));

    // After a deletion the first row left is the current one again.
    selectRows("ASGMarks", {0});
    prompt.answers = {true};
    FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelMark"));
    takeBoxes();
    // The first row left after the deletion is selected again, so a second delete can follow at
    // once.
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->selectedRows().size(),
              1);
}

TEST_F(MainRegistersTest, DeletingAllErdsEmptiesTheErdList) {
    selectRows("ASGERD", {0, 1});
    prompt.answers = {true};
    FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelERD"));
    EXPECT_EQ(takeBoxes()[0].text, u("Вы действительно хотите удалить все записи?"));
    EXPECT_TRUE(erdList().isEmpty());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BDelERD")->isEnabled());
    EXPECT_TRUE(RawDb(mainPath()).rows("SELECT * FROM erd").empty());
}

TEST_F(MainRegistersTest, DeletingSomeErdsRenumbersAndRebuildsTheList) {
    selectRows("ASGERD", {0});
    prompt.answers = {true};
    FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelERD"));
    EXPECT_EQ(gridColumn("ASGERD", 0), QStringList({"1"}));
    EXPECT_EQ(gridColumn("ASGERD", 1), QStringList({"000002"}));
    EXPECT_EQ(erdList(), QStringList({"000002"}));
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BDelERD")->isEnabled());
}

// The trigger refuses only mark 00000003, yet a deletion that includes it keeps every row, so the
// other rows deleted in the same pass are rolled back too.
TEST_F(MainRegistersTest, FailedDeletionRollsBackAndSaysWhy) {
    {
        RawDb raw(mainPath());
        raw.exec("CREATE TRIGGER keep BEFORE DELETE ON marks WHEN old.num_mark='00000003' "
                 "BEGIN SELECT RAISE(ABORT,'this mark is kept'); END;");
    }
    // Two rows take the selected-rows path and three the delete-all path; both must roll back and
    // report the trigger's own message.
    for (auto rows : {std::initializer_list<int>{1, 2}, std::initializer_list<int>{0, 1, 2}}) {
        selectRows("ASGMarks", rows);
        prompt.answers = {true};
        FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelMark"));
        const std::vector<Box> boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].kind, Kind::Error);
        EXPECT_EQ(boxes[1].text, "this mark is kept");
        EXPECT_EQ(boxes[1].caption, u("Ошибка удаления записей"));
        EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"00000001", "00000002", "00000003"}));
        EXPECT_EQ(RawDb(mainPath()).rows("SELECT * FROM marks").size(), 3u);
    }
}

TEST_F(MainRegistersTest, MarkOnTheReaderIsAddedInItsPlaceOnce) {
    // In this and the next two tests the expected number is bytes 1 to 4 read little-endian: FF 00
    // 00 00 here gives 000000FF.
    state.DeviceRom = 0x2AF6E5000000FF01ull; // bytes 01 FF 00 00 00 E5 F6 2A
    FMain->BAddMarkClick();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(gridColumn("ASGMarks", 0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(gridColumn("ASGMarks", 1),
              QStringList({"00000001", "00000002", "00000003", "000000FF"}));
    // A new mark's description is a fixed phrase followed by its number.
    EXPECT_EQ(gridColumn("ASGMarks", 2)[3], u("Электронная метка 000000FF"));
    // The new row is the current one, ready to be described.
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->currentIndex().row(),
              3);
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->selectedRows().size(),
              1);
    // Row 0 is made current so the refused second add can be seen to leave the selection where it
    // was.
    test::widget<QTableView>(FMain, "ASGMarks")
        ->selectionModel()
        ->setCurrentIndex(test::widget<QTableView>(FMain, "ASGMarks")->model()->index(0, 0),
                          QItemSelectionModel::ClearAndSelect);

    FMain->BAddMarkClick();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u("Ошибка добавления"));
    // The duplicate number is refused by the database's UNIQUE constraint, and its message is
    // passed into the box.
    EXPECT_TRUE(boxes[0].text.contains("UNIQUE")) << boxes[0].text.toStdString();
    EXPECT_EQ(gridColumn("ASGMarks", 1).size(), 4);
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->currentIndex().row(),
              0); // a refused add
}

// Deleting all marks disables the buttons; the first mark added must turn them back on.
TEST_F(MainRegistersTest, FirstMarkEnablesTheButtons) {
    selectRows("ASGMarks", {0, 1, 2});
    prompt.answers = {true};
    FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelMark"));
    takeBoxes();
    state.DeviceRom = 0x0000000000000201ull;
    FMain->BAddMarkClick();
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"00000002"}));
    for (QToolButton* b : test::widgets<QToolButton>(FMain, {"BDelMark", "BPrnMark", "BExptMark"}))
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(MainRegistersTest, GoToMarkSelectsItsRow) {
    test::widget<QTabWidget>(FMain, "PCView")->setCurrentIndex(0);
    state.DeviceRom = 0x0000000000000301ull;
    // Going to the reader's mark switches to the marks tab and selects the row of 00000003, the
    // third row.
    FMain->BGoToMarkClick();
    EXPECT_EQ(test::widget<QTabWidget>(FMain, "PCView")->currentIndex(), 2);
    const QModelIndexList rows =
        test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 2);
}

// Search ignores letter case, starts from the current row and wraps: Previous from row 0 goes to
// row 2, the last match.
TEST_F(MainRegistersTest, SearchBarFindsForwardAndBack) {
    window::SearchBar& bar = *test::widget<window::SearchBar>(FMain, "ASGMarksSearch");
    bar.Text->setText(u("СКЛАД"));
    bar.Next->click();
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->currentIndex().row(),
              1);
    bar.Text->setText("0000000");
    bar.Previous->click();
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->currentIndex().row(),
              0);
    bar.Previous->click();
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->currentIndex().row(),
              2);
    EXPECT_EQ(bar.Result->text(), "");

    // Nothing found: said beside the buttons, and no row stays selected as if it matched.
    bar.Text->setText("nowhere");
    // A failed search clears the selection and writes its result in both the label text and the
    // accessible name.
    EXPECT_FALSE(bar.find(true));
    EXPECT_TRUE(
        test::widget<QTableView>(FMain, "ASGMarks")->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(bar.Result->text(), u("Не найдено"));
    EXPECT_EQ(bar.Result->accessibleName(), u("Не найдено"));
    bar.Text->setText(u("склад")); // typing again takes the words away
    EXPECT_EQ(bar.Result->text(), "");
    // Enter in the text field searches again and, with nothing selected, finds the row at index 1.
    QTest::keyClick(bar.Text, Qt::Key_Return);
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")
                  ->selectionModel()
                  ->selectedRows()
                  .value(0)
                  .row(),
              1);
    EXPECT_EQ(bar.Result->text(), "");
}

// One of the three numbers already exists, so only two are added; the grid reorders by number and
// renumbers its first column.
TEST_F(MainRegistersTest, RegisterUpdateAddsToGridAndErdListKeepingTheSelection) {
    test::widget<QComboBox>(FMain, "CBSelectERD")->setCurrentIndex(1); // "Петров"
    const store::RegisterUpdateResult r = updateErds({"000002", "00000A", "000004"});
    EXPECT_EQ(r.found, 3);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(gridColumn("ASGERD", 1), QStringList({"000001", "000002", "000004", "00000A"}));
    EXPECT_EQ(gridColumn("ASGERD", 0), QStringList({"1", "2", "3", "4"}));
    // The ERD with no description is listed by its number and sorts before the Cyrillic names; the
    // new ERDs get a generated description.
    EXPECT_EQ(erdList(), QStringList({"000002", u("Петров"), u("ПРС 000004"), u("ПРС 00000A")}));
    // The combo box stays on the same ERD by its text after the list is rebuilt.
    EXPECT_EQ(test::widget<QComboBox>(FMain, "CBSelectERD")->currentText(), u("Петров"));
}

// Column 2 must follow the view's width at two window widths while column 1 keeps 120 pixels.
TEST_F(MainRegistersTest, TextColumnTakesTheGridWidthLess180) {
    state.FirstActivation = false;
    test::widget<QTabWidget>(FMain, "PCView")->setCurrentIndex(2);
    FMain->resize(1000, 700);
    FMain->show();
    QApplication::processEvents();
    for (int width : {1000, 1300}) {
        FMain->resize(width, 700);
        QApplication::processEvents();
        EXPECT_GT(test::widget<QTableView>(FMain, "ASGMarks")->width(), 300);
        EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->columnWidth(2),
                  test::widget<QTableView>(FMain, "ASGMarks")->width() - 180);
        EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->columnWidth(1), 120);
    }
}

// The ERD list reads in Russian alphabetical order, letter case ignored and ё beside е, on
// machines in the C locale as in the Russian one, and a new ERD goes into its place.
TEST(ErdListOrder, AlphabeticalInEveryLocale) {
    // The same order is required under the C and the Russian default locale; the default is set
    // back to C after the loop so later tests are unaffected.
    for (const char* name : {"C", "ru_RU"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        TempDir dir;
        // Zebra, apple, Анна, Ежов, бригада 1, ёлка (Windows-1251)
        makeStore(dir.file("kordan.dbs"), {},
                  {{"000001", "Zebra"},
                   {"000002", "apple"},
                   {"000003", "\xC0\xED\xED\xE0"},
                   {"000004", "\xC5\xE6\xEE\xE2"},
                   {"000005", "\xE1\xF0\xE8\xE3\xE0\xE4\xE0 1"},
                   {"000006", "\xB8\xEB\xEA\xE0"}});
        ProgramState state;
        RecordingPrompt prompt;
        WindowSet ws(state, prompt, dir.path());
        ASSERT_TRUE(FMain->OpenBase(true));
        auto list = [] {
            QStringList items;
            for (int i = 0; i < test::widget<QComboBox>(FMain, "CBSelectERD")->count(); ++i)
                items << test::widget<QComboBox>(FMain, "CBSelectERD")->itemText(i);
            return items;
        };
        // Russian order: Cyrillic names first, then Latin ones.
        EXPECT_EQ(list(),
                  QStringList({u("Анна"), u("бригада 1"), u("Ежов"), u("ёлка"), "apple", "Zebra"}));
        // Adding through the store function directly still puts the new ERD into its sorted place
        // in the combo box: after "ёлка", since ё sorts with е and ж comes before л, and before
        // the Latin names.
        ASSERT_EQ(store::updateRegister(*state.Db, *FMain->ErdRegister, {"00000A"}).added, 1);
        EXPECT_EQ(list(), QStringList({u("Анна"), u("бригада 1"), u("Ежов"), u("ёлка"),
                                       u("ПРС 00000A"), "apple", "Zebra"}));
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace kordan::test
