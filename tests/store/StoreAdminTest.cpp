/*
 * Tests the store maintenance helpers. sizeText formats a byte count with locale separators.
 * eventDate finds the first or last event date in calendar order, and deleteEvents deletes events
 * in a date range or all of them, deleting nothing when any row fails. EventsTest writes five
 * events around month and year boundaries and reads their dates back through RawDb.
 */
#include "store/StoreAdmin.h"

#include "StoreFixture.h"
#include "store/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

// Up to 1024 bytes the text is the count followed by the grouped count in parentheses; above that
// it is KB with two decimals, so 12800 / 1024 gives 12,50. Exactly 1048576 is still 1 024,00 KB,
// while 5242880 (5 × 1048576) is MB and 3 × 2^30 + 1 is GB.
TEST(StoreAdmin, SizeTextUsesTheLocaleSeparators) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString nbsp(QChar(0x00A0)); // the Russian thousands separator
    const struct {
        qint64 bytes;
        QString text;
    } cases[] = {
        {0, "0(0 " + QString::fromUtf8("байт)")},
        {800, QString::fromUtf8("800(800 байт)")},
        {1024, QString::fromUtf8("1024(1") + nbsp + QString::fromUtf8("024 байт)")},
        {1025, QString::fromUtf8("1,00 КБ (1") + nbsp + QString::fromUtf8("025 байт)")},
        {12800, QString::fromUtf8("12,50 КБ (12") + nbsp + QString::fromUtf8("800 байт)")},
        {1048576, "1" + nbsp + QString::fromUtf8("024,00 КБ (1") + nbsp + "048" + nbsp +
                      QString::fromUtf8("576 байт)")},
        {5242880,
         QString::fromUtf8("5,00 МБ (5") + nbsp + "242" + nbsp + QString::fromUtf8("880 байт)")},
        {qint64(3) << 30 | 1, QString::fromUtf8("3,00 ГБ (3") + nbsp + "221" + nbsp + "225" + nbsp +
                                  QString::fromUtf8("473 байт)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sizeText(c.bytes, russian), c.text);
    }
    // A locale given decides the separators.
    EXPECT_EQ(sizeText(12800, QLocale(QLocale::English, QLocale::UnitedStates)),
              QString::fromUtf8("12.50 КБ (12,800 байт)"));
    // Otherwise they are Russian, whatever the machine's locale.
    const QLocale before;
    // Neither a US English nor the C default locale changes the separators when no locale is
    // passed.
    for (const QLocale& machine :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        QLocale::setDefault(machine);
        EXPECT_EQ(sizeText(69632),
                  QString::fromUtf8("68,00 КБ (69") + nbsp + QString::fromUtf8("632 байт)"))
            << machine.name().toStdString();
    }
    // Restoring the default keeps later tests independent of this one.
    QLocale::setDefault(before);
}

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("kordan.dbs");
        // Text order and calendar order differ here: "01.01.2013" sorts first as text and
        // "31.12.2012" last.
        test::makeStore(path, {}, {},
                        {{"000001", "00000001", "31.12.2012", "23:59"},
                         {"000001", "00000001", "01.01.2013", "00:00"},
                         {"000001", "00000002", "15.01.2013", "12:00"},
                         {"000002", "00000001", "31.01.2013", "08:30"},
                         {"000002", "00000001", "01.02.2013", "08:30"}});
        db = Database::open(path, Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
    }

    QList<QByteArray> dates() {
        RawDb raw(path);
        QList<QByteArray> out;
        for (const auto& row : raw.rows("SELECT event_date FROM events ORDER BY rowid"))
            out << row[0];
        return out;
    }

    TempDir dir;
    QString path;
    std::shared_ptr<Database> db;
};

TEST_F(EventsTest, FirstAndLastDatesAreCalendarOrder) {
    // With no events both ends are empty texts; with no events table there is no value at all.
    EXPECT_EQ(eventDate(*db, false), "31.12.2012");
    EXPECT_EQ(eventDate(*db, true), "01.02.2013");
    ASSERT_TRUE(deleteEvents(*db, std::nullopt).ok());
    EXPECT_EQ(eventDate(*db, false), "");
    EXPECT_EQ(eventDate(*db, true), "");
    ASSERT_EQ(db->exec("DROP TABLE events;"), 0);
    EXPECT_FALSE(eventDate(*db, true).has_value());
}

TEST_F(EventsTest, DeletingByDatesTakesBothEndDays) {
    // Both end days are included, so the events of 01.01, 15.01 and 31.01 go.
    ASSERT_TRUE(deleteEvents(*db, std::pair(QDate(2013, 1, 1), QDate(2013, 1, 31))).ok());
    EXPECT_EQ(dates(), QList<QByteArray>({"31.12.2012", "01.02.2013"}));
}

TEST_F(EventsTest, DeletingAllLeavesNoEvent) {
    ASSERT_TRUE(deleteEvents(*db, std::nullopt).ok());
    EXPECT_TRUE(dates().isEmpty());
}

TEST_F(EventsTest, FailedDeletionDeletesNothing) {
    // The trigger blocks the 15.01.2013 event, which both the full deletion and the range deletion
    // include.
    ASSERT_EQ(db->exec("CREATE TRIGGER keep BEFORE DELETE ON events WHEN "
                       "old.event_date='15.01.2013' BEGIN SELECT RAISE(ABORT,'kept'); END;"),
              0);
    for (auto range : {std::optional<std::pair<QDate, QDate>>(),
                       std::optional(std::pair(QDate(2013, 1, 1), QDate(2013, 1, 31)))}) {
        const StoreResult r = deleteEvents(*db, range);
        EXPECT_EQ(r.verdict, StoreResult::Verdict::Failed);
        // All five events remain after either failed deletion.
        EXPECT_EQ(dates().size(), 5);
    }
}

} // namespace
} // namespace kordan::store
