// The local bookkeeping of what was sent and one batch's way to the server: idempotent,
// resumable, never deleting, and sound when local rowids are used again.
#include "central/CentralSend.h"

#include "CentralFixture.h"
#include "central/CentralSchema.h"
#include "central/Outbox.h"

#include <QFile>
#include <sqlite3.h>

namespace {

using namespace kordan;
using namespace kordan::central;

class CentralSendTest : public test::CentralTest {
protected:
    // Each test starts with a connection and the central tables ready.
    void SetUp() override {
        CentralTest::SetUp();
        pg_ = connect();
        ASSERT_TRUE(pg_);
        ASSERT_TRUE(prepareSchema(*pg_).ready());
    }

    // Sends until nothing is left; the number of events sent.
    int sendAll(test::LocalSite& site, int limit = 1000) {
        // Every committed batch is confirmed, so the next read starts after it. The round cap
        // turns an endless loop into a test failure.
        int sent = 0;
        for (int round = 0; round < 10000; ++round) {
            OutboxRead read = Outbox::next(site.db(), site.name(), target_, limit);
            EXPECT_TRUE(read.ok) << read.error.toStdString();
            // Stops only when a batch is empty and the rowid did not move; an empty batch that
            // advances the mark is still sent and confirmed.
            if (!read.ok || (read.batch.lastRowid == read.batch.fromRowid && read.batch.empty()))
                return sent;
            const SendResult r = sendPayload(*pg_, read.batch.payload);
            EXPECT_TRUE(r.committed) << r.error.toStdString();
            if (!r.committed)
                return sent;
            EXPECT_TRUE(Outbox::confirm(site.db(), read.batch, QDateTime::currentDateTimeUtc()));
            sent += read.batch.payload.eventCount;
        }
        ADD_FAILURE() << "sending did not end";
        return sent;
    }
    qint64 waiting(test::LocalSite& site) {
        return Outbox::state(site.db(), site.name(), target_).waiting;
    }
    QString centralCount(const QString& site) {
        // The site name is spliced into the SQL text, so callers pass plain names without quotes.
        return sql("SELECT count(*) FROM kordan.events WHERE site = '" + site + "'");
    }

    std::unique_ptr<PgConnection> pg_;
    QString target_ = "host=test";
};

TEST_F(CentralSendTest, SendsNewEventsOnceWithRealTypesAndResumesAfterTheMark) {
    test::LocalSite site("north");
    site.addEvents(2500);
    site.addEvent("00ABCD", "D4C3B2A1", "05.03.2013", "07:04");
    EXPECT_EQ(waiting(site), 2501);

    // A batch the server committed but whose confirmation never reached the local store is
    // sent again: stored once.
    OutboxRead lost = Outbox::next(site.db(), "north", target_, 700);
    ASSERT_TRUE(lost.ok);
    // The server commits these 700 events, but no confirm follows, so the local mark stays before
    // them.
    ASSERT_TRUE(sendPayload(*pg_, lost.batch.payload).committed);
    // The total counts the 700 again, yet the central multiset equals the local one, so the server
    // stored them once.
    EXPECT_EQ(sendAll(site, 1000), 2501);
    EXPECT_EQ(waiting(site), 0);
    EXPECT_EQ(centralEvents("north"), site.events());
    // The text date and time arrive as real date and time values; psql shows true as "t".
    EXPECT_EQ(sql("SELECT event_date = '2013-03-05'::date AND event_time = '07:04:00'::time "
                  "FROM kordan.events WHERE erd = '00ABCD'"),
              "t");

    // Only what came after the mark goes next time.
    site.addEvents(10, 1);
    // Only the 10 events added after the confirmed mark are waiting.
    EXPECT_EQ(waiting(site), 10);
    EXPECT_EQ(sendAll(site), 10);
    EXPECT_EQ(centralEvents("north"), site.events());
    EXPECT_EQ(Outbox::state(site.db(), "north", target_).lastSuccess.isValid(), true);
}

TEST_F(CentralSendTest, LocalDeletionsNeverDeleteCentralRowsAndReusedRowidsAreSent) {
    test::LocalSite site("south");
    site.addEvent("000001", "00000001", "01.02.2020", "10:00");
    site.addEvent("000001", "00000002", "01.02.2020", "10:05");
    site.addEvent("000001", "00000003", "01.02.2020", "10:10"); // rowid 3: the mark
    ASSERT_EQ(sendAll(site), 3);
    const test::EventSet firstThree = site.events();

    // Everything is unloaded; two new events take rowids 1 and 2 again, and the marked
    // event comes back from an archive at rowid 3, so the row at the mark looks the same.
    site.exec("DELETE FROM events;");
    site.addEvent("000002", "00000009", "02.02.2020", "08:00");
    site.addEvent("000002", "00000009", "02.02.2020", "08:30");
    site.addEvent("000001", "00000003", "01.02.2020", "10:10");
    // All three wait, including the one at rowid 3 that looks like the marked row, so the mark
    // alone does not decide what is sent.
    EXPECT_EQ(waiting(site), 3);
    sendAll(site);
    // The central store keeps the three deleted events and gains each new one it lacks. The
    // returning event was already there, so 3+2 gives the count of 5.
    test::EventSet expected = firstThree;
    for (const auto& e : site.events())
        if (!expected.count(e))
            expected.insert(e);
    EXPECT_EQ(centralEvents("south"), expected);
    EXPECT_EQ(centralCount("south"), "5");
    EXPECT_EQ(waiting(site), 0);
}

TEST_F(CentralSendTest, RegisterRowsGoWhenNewOrEditedAndStayPerSite) {
    test::LocalSite a("a"), b("b");
    a.addMark("0000000A", "Проходная №1");
    a.addErd("000001", "ПРС Иванов");
    b.addMark("0000000A", "Склад");
    sendAll(a);
    sendAll(b);
    OutboxRead idle = Outbox::next(a.db(), "a", target_, 10);
    ASSERT_TRUE(idle.ok);
    EXPECT_TRUE(idle.batch.empty());

    // Replacing 0000000A's text and adding a row with a NULL location make two register rows to
    // send.
    a.addMark("0000000A", "Ворота");
    a.exec("INSERT INTO marks VALUES('0000000B', NULL);");
    OutboxRead edited = Outbox::next(a.db(), "a", target_, 10);
    ASSERT_TRUE(edited.ok);
    EXPECT_EQ(edited.batch.payload.registerCount, 2);
    sendAll(a);
    // Deleting every local mark sends no deletion; the central rows of site a stay.
    a.exec("DELETE FROM marks;");
    sendAll(a);
    // Both sites keep their own 0000000A, and the NULL location arrives as NULL.
    EXPECT_EQ(sql("SELECT string_agg(site || ':' || num_mark || ':' || coalesce(location, "
                  "'NULL'), ',' ORDER BY site, num_mark) FROM kordan.marks"),
              "a:0000000A:Ворота,a:0000000B:NULL,b:0000000A:Склад");
    EXPECT_EQ(sql("SELECT holder FROM kordan.erd WHERE site = 'a'"), "ПРС Иванов");

    // COPY's special characters arrive as they were.
    a.addMark("0000000C", "a\\b\tc\\n");
    sendAll(a);
    EXPECT_EQ(sql("SELECT location FROM kordan.marks WHERE num_mark = '0000000C'"), "a\\b\tc\\n");
}

TEST_F(CentralSendTest, AnEventWithNoRealDateIsCountedAndDoesNotHoldUpTheRest) {
    test::LocalSite site("east");
    // 31.02 is no real day and 25:00 no real time. Both are counted as unreadable and left out of
    // the payload, and waiting still reaches 0.
    site.addEvent("000001", "00000001", "31.02.2013", "10:00");
    site.addEvent("000001", "00000001", "01.03.2013", "25:00");
    site.addEvent("000001", "00000001", "01.03.2013", "10:00");
    OutboxRead read = Outbox::next(site.db(), "east", target_, 100);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.batch.unreadable, 2);
    EXPECT_EQ(read.batch.payload.eventCount, 1);
    sendAll(site);
    EXPECT_EQ(centralCount("east"), "1");
    EXPECT_EQ(waiting(site), 0);
}

// Sent state is kept per site name and target, so under "west2" all 30 events and the one mark are
// waiting again.
TEST_F(CentralSendTest, ANewSiteNameOrServerSendsEverythingAgain) {
    test::LocalSite site("west");
    site.addEvents(30);
    site.addMark("00000001", "Вход");
    sendAll(site);
    EXPECT_EQ(Outbox::state(site.db(), "west2", target_).waiting, 30);
    OutboxRead again = Outbox::next(site.db(), "west2", target_, 100);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.batch.payload.eventCount, 30);
    EXPECT_EQ(again.batch.payload.registerCount, 1);
}

} // namespace
