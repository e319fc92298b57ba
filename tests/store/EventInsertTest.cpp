/*
 * Tests EventInsert, which stores a block of EventRows in one transaction. A block commits whole
 * or is taken back whole, and an event already stored is skipped. The outcome reports whether the
 * block committed, and on failure gives the library's result code and message. Each test starts
 * from a new store file and counts or lists its events over a separate raw connection.
 */
#include "store/EventInsert.h"

#include "StoreFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

// The events in these tests share one date, so ordering by time gives their insertion order.
const char* const AllEvents = "SELECT event_erd, event_mark, event_date, event_time FROM events "
                              "ORDER BY event_time";

struct EventInsertTest : ::testing::Test {
    void SetUp() override {
        // A store with no marks, erds or events.
        test::makeStore(path, {}, {});
        db = Database::open(path, Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
    }
    size_t stored() { return RawDb(path).rows(AllEvents).size(); }

    TempDir dir;
    QString path = dir.file("kordan.dbs");
    std::shared_ptr<Database> db;
};

TEST_F(EventInsertTest, ABlockIsStoredWholeAndAnEventStoredBeforeIsIgnored) {
    EventInsert insert(*db);
    Statement sync(*db, "PRAGMA synchronous;");
    ASSERT_EQ(sync.step(), SQLITE_ROW);
    EXPECT_EQ(sync.text(0), "2"); // FULL: a commit is on the disk before the DSD is cleared
    sync.finalize();

    const std::vector<EventRow> rows = {{"00C0DE", "00000A01", "09.12.2026", "08:00"},
                                        {"00C0DE", "00000000", "09.12.2026", "08:10"}};
    InsertOutcome out = insert.insert(rows);
    EXPECT_TRUE(out.committed);
    EXPECT_EQ(out.result, SQLITE_OK);
    // The block repeats the 08:10 event and adds one at 08:20. The repeat is skipped, the block
    // still commits, and three rows remain.
    out = insert.insert({rows[1], {"00C0DE", "00000A02", "09.12.2026", "08:20"}});
    EXPECT_TRUE(out.committed);
    EXPECT_EQ(RawDb(path).rows(AllEvents), (std::vector<std::vector<QByteArray>>{
                                               {"00C0DE", "00000A01", "09.12.2026", "08:00"},
                                               {"00C0DE", "00000000", "09.12.2026", "08:10"},
                                               {"00C0DE", "00000A02", "09.12.2026", "08:20"}}));
}

// A statement that fails takes the whole block back, names the library's result and text,
// and leaves the insert usable for the next block.
TEST_F(EventInsertTest, AFailedEventTakesTheWholeBlockBack) {
    // The trigger is added over a separate connection before the insert is built, and it refuses
    // only an event at 08:10.
    RawDb(path).exec("CREATE TRIGGER refuse BEFORE INSERT ON events WHEN NEW.event_time = "
                     "'08:10' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventInsert insert(*db);
    const struct {
        const char* name;
        EventRow bad;
        int result;
        const char* error;
    } cases[] = {
        {"refused by the store",
         {"00C0DE", "00000000", "09.12.2026", "08:10"},
         SQLITE_CONSTRAINT,
         "refused"},
        {"no Windows-1251 form",
         {"00C0DE", QString::fromUtf8("✓"), "09.12.2026", "08:30"},
         SQLITE_MISUSE,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row is valid, yet the store stays empty, so the failing second row takes it
        // back too.
        const InsertOutcome out =
            insert.insert({{"00C0DE", "00000A01", "09.12.2026", "08:00"}, c.bad});
        EXPECT_FALSE(out.committed);
        EXPECT_EQ(out.result, c.result);
        // The unrepresentable case's message is not checked.
        if (c.error) {
            EXPECT_EQ(out.error, c.error);
        }
        EXPECT_EQ(stored(), 0u);
    }
    // After two failed blocks, the same EventInsert still commits.
    EXPECT_TRUE(insert.insert({{"00C0DE", "00000A01", "09.12.2026", "08:00"}}).committed);
    EXPECT_EQ(stored(), 1u);
}

TEST(EventInsert, AStoreWithoutAnEventsTableFailsEveryBlock) {
    TempDir dir;
    // This database has an erd table but no events table.
    RawDb(dir.file("other.dbs")).exec("CREATE TABLE erd(num_erd PRIMARY KEY, holder TEXT);");
    auto db = Database::open(dir.file("other.dbs"), Database::Access::ReadWriteCreate).db;
    ASSERT_TRUE(db);
    EventInsert insert(*db);
    // Two blocks: the failure repeats each time with the same result, and its message names the
    // events table.
    for (int block = 0; block < 2; ++block) {
        const InsertOutcome out = insert.insert({{"00C0DE", "00000A01", "09.12.2026", "08:00"}});
        EXPECT_FALSE(out.committed);
        EXPECT_EQ(out.result, SQLITE_ERROR);
        EXPECT_TRUE(out.error.contains("events")) << out.error.toStdString();
    }
}

} // namespace
} // namespace kordan::store
