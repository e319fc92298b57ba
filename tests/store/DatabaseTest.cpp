/*
 * Tests the SQLite wrapper: Database::open and its access modes, Statement binding and reading
 * text as Windows-1251, and Transaction rolling back unless committed. Stores are built and read
 * back through RawDb, a separate raw connection, so the bytes on disk are checked apart from the
 * wrapper's conversion.
 */
#include "store/Database.h"

#include "StoreFixture.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

TEST(Database, MainStoreIsCreatedWhenMissing) {
    TempDir dir;
    // A space and Cyrillic letters in the file name.
    const QString path = dir.file(QString::fromUtf8("Кордан данные.dbs"));
    Database::Opened o = Database::open(path, Database::Access::ReadWriteCreate);
    ASSERT_TRUE(o.db);
    EXPECT_EQ(o.db->exec("CREATE TABLE t(a);"), SQLITE_OK);
    o.db.reset();
    EXPECT_TRUE(QFileInfo::exists(path)); // the path went to the library in UTF-8
}

TEST(Database, MissingFileIsNotCreatedReadOnly) {
    TempDir dir;
    const QString path = dir.file("kordan.dbs");
    Database::Opened o = Database::open(path, Database::Access::ReadOnly);
    // ReadOnly never creates a file; Opened then carries a result code and error text instead of a
    // database.
    EXPECT_FALSE(o.db);
    EXPECT_NE(o.code, SQLITE_OK);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(Database, ReadOnlyStoreIsNeverWritten) {
    TempDir dir;
    const QString path = dir.file("kordan.dbs");
    test::makeStore(path, {{"00000001", "A"}}, {{"000001", "B"}},
                    {{"000001", "00000001", "01.02.2013", "10:00"}});
    const QByteArray before = test::fileBytes(path);
    {
        Database::Opened o = Database::open(path, Database::Access::ReadOnly);
        ASSERT_TRUE(o.db);
        Database& db = *o.db;
        // Every write must fail: plain statements, VACUUM, a bound UPDATE, and a write inside a
        // Transaction.
        EXPECT_NE(db.exec("INSERT INTO marks VALUES('00000002','C');"), SQLITE_OK);
        EXPECT_NE(db.exec("DELETE FROM events"), SQLITE_OK);
        EXPECT_NE(db.exec("VACUUM;"), SQLITE_OK);
        Statement st(db, "UPDATE erd SET holder=?1 WHERE num_erd=?2;");
        ASSERT_TRUE(st.prepared());
        ASSERT_TRUE(st.bind(1, "X"));
        ASSERT_TRUE(st.bind(2, "000001"));
        EXPECT_NE(st.step(), SQLITE_DONE);
        Transaction t(db);
        EXPECT_NE(db.exec("DELETE FROM marks"), SQLITE_OK);
    }
    // The file is unchanged, and no rollback journal was left beside it.
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
}

TEST(Database, BoundTextIsStoredExactlyAsWindows1251) {
    TempDir dir;
    const QString path = dir.file("kordan.dbs");
    {
        RawDb raw(path);
        test::createTables(raw);
    }
    // Quotes, parameter markers and SQL, bound as values, must be stored literally; the empty text
    // is included too.
    const char* texts[] = {
        "Проходная 'Север\"; DROP TABLE marks;--",
        "'); DELETE FROM marks; --",
        "O'Brien's \"key\"",
        "?1 ?2 :name @x $y %_ \\ ;;",
        "SELECT * FROM erd WHERE 1=1",
        "",
    };
    Database::Opened o = Database::open(path, Database::Access::ReadWriteCreate);
    ASSERT_TRUE(o.db);
    int n = 0;
    for (const char* utf8 : texts) {
        Statement st(*o.db, "INSERT INTO marks VALUES(?1,?2);");
        const QString number = QString::number(++n);
        ASSERT_TRUE(st.bind(1, number));
        ASSERT_TRUE(st.bind(2, QString::fromUtf8(utf8)));
        ASSERT_EQ(st.step(), SQLITE_DONE) << utf8;
    }
    // Read back through the wrapper in insertion order, each text must equal the original.
    Statement st(*o.db, "SELECT location FROM marks ORDER BY rowid");
    for (const char* utf8 : texts) {
        ASSERT_EQ(st.step(), SQLITE_ROW);
        EXPECT_EQ(st.text(0), QString::fromUtf8(utf8));
    }
    EXPECT_EQ(st.step(), SQLITE_DONE);
    o.db.reset();

    RawDb raw(path);
    const auto rows = raw.rows("SELECT location FROM marks ORDER BY rowid");
    ASSERT_EQ(rows.size(), std::size(texts));
    // The raw bytes show the Cyrillic stored as single Windows-1251 bytes, with the ASCII
    // unchanged.
    EXPECT_EQ(rows[0][0], QByteArray("\xCF\xF0\xEE\xF5\xEE\xE4\xED\xE0\xFF '\xD1\xE5\xE2\xE5\xF0"
                                     "\"; DROP TABLE marks;--"));
    // Still three tables: the DROP inside a value never ran.
    EXPECT_EQ(raw.rows("SELECT count(*) FROM sqlite_master WHERE type='table'")[0][0], "3");
}

TEST(Database, TextWithoutWindows1251FormIsNotBound) {
    TempDir dir;
    Database::Opened o = Database::open(dir.file("kordan.dbs"), Database::Access::ReadWriteCreate);
    ASSERT_TRUE(o.db);
    ASSERT_EQ(o.db->exec("CREATE TABLE t(a NOT NULL);"), SQLITE_OK);
    Statement st(*o.db, "INSERT INTO t VALUES(?1);");
    // bind refuses the text outright, so nothing half-converted is bound.
    EXPECT_FALSE(st.bind(1, QString::fromUtf8("Пост 😀")));
    EXPECT_NE(st.step(), SQLITE_DONE); // NULL into NOT NULL: nothing half-converted is stored
    Statement count(*o.db, "SELECT count(*) FROM t");
    ASSERT_EQ(count.step(), SQLITE_ROW);
    EXPECT_EQ(count.text(0), "0");
}

TEST(Database, TransactionRollsBackUnlessCommitted) {
    TempDir dir;
    Database::Opened o = Database::open(dir.file("kordan.dbs"), Database::Access::ReadWriteCreate);
    ASSERT_TRUE(o.db);
    Database& db = *o.db;
    ASSERT_EQ(db.exec("CREATE TABLE t(a);"), SQLITE_OK);
    {
        Transaction t(db);
        ASSERT_TRUE(t.begun());
        ASSERT_EQ(db.exec("INSERT INTO t VALUES(1);"), SQLITE_OK);
    }
    {
        Transaction t(db);
        ASSERT_EQ(db.exec("INSERT INTO t VALUES(2);"), SQLITE_OK);
        ASSERT_EQ(t.commit(), SQLITE_OK);
    }
    // Only "2" is left, because the transaction that inserted 1 was never committed.
    Statement st(db, "SELECT group_concat(a) FROM t");
    ASSERT_EQ(st.step(), SQLITE_ROW);
    EXPECT_EQ(st.text(0), "2");
}

} // namespace
} // namespace kordan::store
