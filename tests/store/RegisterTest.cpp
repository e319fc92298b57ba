/*
 * Tests Register, the model of a mark or ERD register read from a store, along with compareCells
 * and updateRegister. The cases cover sorting by compareCells, decoding of Windows-1251 texts,
 * editing, adding and deleting inside transactions that leave everything unchanged on failure, and
 * searching with wrap-around. updateRegister is checked for adding the numbers it is given. Each
 * fixture builds a store, opens it read-write and loads the register; RawDb reads the file through
 * a separate connection to check what was really stored.
 */
#include "store/Register.h"

#include "StoreFixture.h"
#include "store/Database.h"
#include "store/OperationContext.h"
#include "store/RegisterUpdate.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

// Column 1 compares as numbers only when both texts are decimal, and a comma counts as the decimal
// separator, so "1,5" (1.5) is above "1.25". Otherwise character codes decide: "0000000A" is below
// "00000010" at '0' versus '1', "a" (0x61) is above "B" (0x42), and "" is below "0". Column 2
// never compares numerically, so "9" is above "10".
TEST(RegisterCompare, NumbersCompareByValueOnlyWhenBothAreDecimal) {
    const struct {
        int column;
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {1, "9", "10", -1},             // numerically
        {1, "00000010", "00000009", 1}, // numerically, leading zeros
        {1, "007", "7", 0},
        {1, "-3", "2", -1},
        {1, "1,5", "1.25", 1},
        {1, "0000000A", "00000010", -1}, // not both decimal: character codes
        {1, "0000000A", "00000009", 1},
        {1, "10", "9A", -1},
        {1, "a", "B", 1}, // letter case significant
        {1, "", "0", -1},
        {2, "9", "10", 1}, // column 2 always by character codes
        {2, "Б", "А", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareCells(c.column, QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  c.expected);
        // Swapping the operands must negate the result, which checks that the order is
        // antisymmetric.
        EXPECT_EQ(compareCells(c.column, QString::fromUtf8(c.b), QString::fromUtf8(c.a)),
                  -c.expected);
    }
}

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("kordan.dbs");
        // Three marks, one of them with an empty text, and one ERD.
        test::makeStore(path,
                        {{"0000000B", "\xC2\xF5\xEE\xE4"}, // Вход
                         {"00000010", ""},
                         {"00000009", "\xD1\xEA\xEB\xE0\xE4"}}, // Склад
                        {{"00A1B2", "\xCF\xD0\xD1 1"}});
        db = Database::open(path, Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
        ASSERT_FALSE(marks.load(*db).readFailed);
    }

    // Texts are read through the model's own data interface, as a view would show them.
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < marks.rowCount(); ++r)
            out << marks.data(marks.index(r, c), Qt::DisplayRole).toString();
        return out;
    }

    QByteArray storedText(const char* number) {
        RawDb raw(path);
        for (const auto& row : raw.rows("SELECT num_mark, location FROM marks"))
            if (row[0] == number)
                return row[1];
        return "<none>";
    }

    TempDir dir;
    QString path;
    std::shared_ptr<Database> db;
    Register marks{RegisterKind::Marks};
};

TEST_F(RegisterTest, LoadsSortedWithWindows1251TextsDecoded) {
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    // "0000000B" is no decimal number, so it compares with the others by character codes.
    EXPECT_EQ(column(1), QStringList({"00000009", "0000000B", "00000010"}));
    EXPECT_EQ(column(2), QStringList({QString::fromUtf8("Склад"), QString::fromUtf8("Вход"), ""}));
    // A mark with an empty text is labelled by its number.
    EXPECT_EQ(marks.label(2), "00000010");
    EXPECT_EQ(marks.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8("Номер метки"));
}

// An empty register still shows one blank row for the view.
TEST_F(RegisterTest, EmptyRegisterShowsOneEmptyRow) {
    marks.clear();
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(column(0), QStringList({""}));
    EXPECT_EQ(column(1), QStringList({""}));
}

TEST_F(RegisterTest, AddedNumberTakesItsSortedPlaceAndRowsAreRenumbered) {
    // A new number is stored with a default text that ends in the number.
    ASSERT_TRUE(marks.add(*db, "00000002").ok());
    EXPECT_EQ(column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(1), QStringList({"00000002", "00000009", "0000000B", "00000010"}));
    EXPECT_EQ(column(2)[0], QString::fromUtf8("Электронная метка 00000002"));
    EXPECT_EQ(
        storedText("00000002"),
        QByteArray("\xDD\xEB\xE5\xEA\xF2\xF0\xEE\xED\xED\xE0\xFF \xEC\xE5\xF2\xEA\xE0 00000002"));

    // The store's UNIQUE constraint rejects the duplicate; the failure text is passed on and the
    // model keeps four rows.
    const StoreResult again = marks.add(*db, "00000002");
    EXPECT_EQ(again.verdict, StoreResult::Verdict::Failed);
    EXPECT_TRUE(again.text.contains("UNIQUE")) << again.text.toStdString();
    EXPECT_EQ(marks.size(), 4);
}

// Row 0 is 00000009, first in the sorted order.
TEST_F(RegisterTest, EditedTextIsStoredAndShown) {
    const struct {
        const char* typed;
        const char* shown;
        QByteArray stored;
    } cases[] = {
        {"Ворота 'Юг'; DROP TABLE marks;--", "Ворота 'Юг'; DROP TABLE marks;--",
         QByteArray("\xC2\xEE\xF0\xEE\xF2\xE0 '\xDE\xE3'; DROP TABLE marks;--")},
        {"", "00000009", QByteArray("00000009")}, // an empty text stores the number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(marks.setText(*db, 0, QString::fromUtf8(c.typed)).ok());
        EXPECT_EQ(column(2)[0], QString::fromUtf8(c.shown));
        EXPECT_EQ(storedText("00000009"), c.stored);
    }
    EXPECT_EQ(storedText("0000000B"), QByteArray("\xC2\xF5\xEE\xE4")); // other rows untouched
}

// Refused lists only the characters Windows-1251 cannot hold, without the spaces or the Cyrillic
// around them, and neither the model nor the file changes.
TEST_F(RegisterTest, TextOutsideWindows1251IsRefusedAndNothingChanges) {
    const StoreResult r = marks.setText(*db, 0, QString::fromUtf8("Склад 北 😀"));
    EXPECT_EQ(r.verdict, StoreResult::Verdict::Refused);
    EXPECT_EQ(r.text, QString::fromUtf8("北😀"));
    EXPECT_EQ(column(2)[0], QString::fromUtf8("Склад"));
    EXPECT_EQ(storedText("00000009"), QByteArray("\xD1\xEA\xEB\xE0\xE4"));
}

TEST_F(RegisterTest, FailedEditLeavesTheRowAsItWas) {
    // The trigger aborts every UPDATE with the message "locked", which setText must return as its
    // failure text.
    db->exec("CREATE TRIGGER no_edit BEFORE UPDATE ON marks BEGIN SELECT RAISE(ABORT,'locked'); "
             "END;");
    const StoreResult r = marks.setText(*db, 0, "x");
    EXPECT_EQ(r.verdict, StoreResult::Verdict::Failed);
    EXPECT_EQ(r.text, "locked");
    EXPECT_EQ(column(2)[0], QString::fromUtf8("Склад"));
}

TEST_F(RegisterTest, DeletingSelectedRowsKeepsTheOthersRenumbered) {
    // Rows can be given in any order: rows 2 and 0 (00000010 and 00000009) go, and 0000000B
    // becomes row 1.
    ASSERT_TRUE(marks.removeRows(*db, {2, 0}).ok());
    EXPECT_EQ(column(0), QStringList({"1"}));
    EXPECT_EQ(column(1), QStringList({"0000000B"}));
    RawDb raw(path);
    EXPECT_EQ(raw.rows("SELECT num_mark FROM marks").size(), 1u);
}

TEST_F(RegisterTest, DeletionThatFailsPartWayDeletesNothing) {
    // The trigger blocks only 0000000B, so a deletion covering all three rows fails part-way.
    db->exec("CREATE TRIGGER keep BEFORE DELETE ON marks WHEN old.num_mark='0000000B' "
             "BEGIN SELECT RAISE(ABORT,'kept'); END;");
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all rows" : "selected rows");
        // Both the full and the selected deletion must roll back everything, in the model as well
        // as in the file.
        const StoreResult r = all ? marks.removeAll(*db) : marks.removeRows(*db, {0, 1, 2});
        EXPECT_EQ(r.verdict, StoreResult::Verdict::Failed);
        EXPECT_EQ(r.text, "kept");
        EXPECT_EQ(marks.size(), 3);
        RawDb raw(path);
        EXPECT_EQ(raw.rows("SELECT num_mark FROM marks").size(), 3u);
    }
    // The transaction was rolled back: the connection takes new changes.
    EXPECT_EQ(db->exec("BEGIN;"), SQLITE_OK);
    EXPECT_EQ(db->exec("ROLLBACK;"), SQLITE_OK);
}

TEST_F(RegisterTest, DeletingAllEmptiesTheTable) {
    ASSERT_TRUE(marks.removeAll(*db).ok());
    EXPECT_TRUE(marks.empty());
    // The single row left is the blank row of an empty register.
    EXPECT_EQ(marks.rowCount(), 1);
    RawDb raw(path);
    EXPECT_TRUE(raw.rows("SELECT num_mark FROM marks").empty());
}

TEST_F(RegisterTest, SearchFindsNextAndPreviousWrappingAround) {
    // The search ignores letter case and starts after the given row, so -1 starts at row 0;
    // forward from row 2 wraps to row 0, and backward from row 0 wraps to row 2; no match gives
    // -1.
    EXPECT_EQ(marks.findText(QString::fromUtf8("склад"), -1, true), 0);
    EXPECT_EQ(marks.findText("0000", 0, true), 1);
    EXPECT_EQ(marks.findText("0000", 2, true), 0);
    EXPECT_EQ(marks.findText("0000", 0, false), 2);
    EXPECT_EQ(marks.findText("nothing", 0, true), -1);
}

TEST(RegisterUpdate, CountsFoundAddedAndErrors) {
    TempDir dir;
    const QString path = dir.file("kordan.dbs");
    test::makeStore(path, {}, {{"000005", "\xCF\xD0\xD1 5"}});
    std::shared_ptr<Database> db = Database::open(path, Database::Access::ReadWriteCreate).db;
    ASSERT_TRUE(db);
    Register erd(RegisterKind::Erd);
    erd.load(*db);
    // Registered elsewhere after the grid was read: its INSERT fails.
    ASSERT_EQ(db->exec("INSERT INTO erd VALUES('000003','x');"), SQLITE_OK);

    // 000009 and 000001 are new, 000005 is already in the grid, and 000003's INSERT fails: four
    // found, two added, one error.
    const RegisterUpdateResult r =
        updateRegister(*db, erd, {"000009", "000005", "000003", "000001"});
    EXPECT_EQ(r.found, 4);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.errors, 1);
    // The grid is re-sorted after adding, and its first column is renumbered, so 000009 shows as
    // row 3.
    ASSERT_EQ(erd.size(), 3);
    EXPECT_EQ(erd.at(0).number, "000001");
    EXPECT_EQ(erd.at(0).text, QString::fromUtf8("ПРС 000001"));
    EXPECT_EQ(erd.at(1).number, "000005");
    EXPECT_EQ(erd.at(2).number, "000009");
    EXPECT_EQ(erd.data(erd.index(2, 0), Qt::DisplayRole).toString(), "3");

    RawDb raw(path);
    EXPECT_EQ(raw.rows("SELECT holder FROM erd WHERE num_erd='000009'")[0][0],
              QByteArray("\xCF\xD0\xD1 000009"));
}

TEST(RegisterUpdate, EmptyListStillSorts) {
    TempDir dir;
    const QString path = dir.file("kordan.dbs");
    test::makeStore(path, {}, {});
    std::shared_ptr<Database> db = Database::open(path, Database::Access::ReadWriteCreate).db;
    Register erd(RegisterKind::Erd);
    erd.load(*db);
    // Two numbers are inserted in descending order before an update with no numbers.
    ASSERT_TRUE(erd.insert(*db, "000002").ok());
    ASSERT_TRUE(erd.insert(*db, "000001").ok());
    const RegisterUpdateResult r = updateRegister(*db, erd, {});
    EXPECT_EQ(r.found + r.added + r.errors, 0);
    // Even with nothing to add, the update re-sorts the grid.
    EXPECT_EQ(erd.at(0).number, "000001");
}

// An operation's register update writes only to the main store with its registers read: one
// held locked at opening has empty registers that would take every number for a new one.
TEST(RegisterUpdate, AnOperationWritesOnlyToTheMainStoreWithItsRegistersRead) {
    const struct {
        const char* name;
        bool db, main, registersRead;
        int added;
        const char* error;
    } cases[] = {
        {"main store", true, true, true, 2, ""},
        {"no store", false, true, true, 0, ""},
        {"another installation's store", true, false, true, 0, ""},
        {"registers unread", true, true, false, 0, "locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file("kordan.dbs");
        test::makeStore(path, {}, {{"000005", "x"}});
        std::shared_ptr<Database> db = Database::open(path, Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
        test::TestContext t(db.get());
        ASSERT_FALSE(t.erds.load(*db).readFailed);
        OperationContext& ctx = t;
        // The store fields are the connection, whether it is the main store, whether its registers
        // were read, an error text and a last result; only the first case allows writing.
        ctx.store = {c.db ? db.get() : nullptr, c.main, c.registersRead, "locked", -7};

        const RegisterUpdateResult r =
            updateRegister(ctx, RegisterKind::Erd, {"000001", "000005", "000002"});
        EXPECT_EQ(r.found, 3);
        // Only the main store with read registers takes the two new numbers; the unread case
        // reports the store's own error text.
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(r.errors, 2 - c.added); // the registered number is no error
        EXPECT_EQ(r.error, QString(c.error));
        EXPECT_EQ(t.erds.size(), 1 + c.added);
        EXPECT_EQ(RawDb(path).rows("SELECT num_erd FROM erd").size(), size_t(1 + c.added));
        // The store's result is kept only where the store was written.
        EXPECT_EQ(ctx.store.lastResult, c.added > 0 ? r.lastResult : -7);
        // An ERD update leaves the marks register alone.
        EXPECT_TRUE(t.marks.empty());
    }
}

} // namespace
} // namespace kordan::store
