#include "devices/DeviceTime.h"

#include "support/QtPrinters.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace kordan::devices {
namespace {

const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));

// A wall-clock time as the device functions give it.
QDateTime at(int y, int m, int d, int h, int n, int s) {
    return wallClock(QDate(y, m, d), QTime(h, n, s));
}

QString text(const QDateTime& t) {
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Device counts are calendar seconds: a clock set in summer reads back the same wall time,
// in a zone with daylight saving as in one without, also in the hour a change skips or
// repeats.
TEST(DeviceTime, CountsAreWallClockSecondsInEveryZone) {
    struct Case {
        QDateTime t;
        int64_t seconds;
    };
    const Case cases[] = {
        {at(2010, 1, 1, 0, 0, 6), 6},
        {at(2010, 1, 2, 0, 0, 0), 86400},
        {at(2026, 7, 1, 12, 0, 0), 6025 * int64_t(86400) + 12 * 3600},
        {at(2026, 3, 29, 4, 0, 0), 5931 * int64_t(86400) + 4 * 3600},  // after spring forward
        {at(2026, 10, 25, 4, 0, 0), 6141 * int64_t(86400) + 4 * 3600}, // after fall back
        // The hours the changes skip or repeat in Europe and in America.
        {at(2026, 3, 29, 2, 30, 0), 5931 * int64_t(86400) + 2 * 3600 + 1800},
        {at(2026, 10, 25, 2, 30, 0), 6141 * int64_t(86400) + 2 * 3600 + 1800},
        {at(2026, 3, 8, 2, 15, 0), 5910 * int64_t(86400) + 2 * 3600 + 900},
        {at(2026, 11, 1, 1, 45, 0), 6148 * int64_t(86400) + 3600 + 2700},
        {at(2027, 1, 5, 18, 48, 31), 536870911},
        {at(2009, 12, 31, 0, 0, 0), -86400},
        {at(2009, 12, 31, 23, 0, 0), -3600},
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "Europe/Moscow", "America/New_York"}) {
        ScopedTimeZone tz(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + text(c.t).toStdString());
            EXPECT_EQ(wallClockSeconds(Epoch, c.t), c.seconds);
            const QDateTime back = wallClockAfter(Epoch, c.seconds);
            EXPECT_EQ(back, c.t);
            EXPECT_EQ(text(back), text(c.t));
            // A local time given in is read as the wall clock shows it, even where the zone
            // has no such moment.
            EXPECT_EQ(wallClockSeconds(Epoch, QDateTime(c.t.date(), c.t.time())), c.seconds);
        }
    }
}

// The texts of a device time in the hour a summer-time change skips (spring) and in the
// hour it repeats (autumn) are the wall clock's, and the times keep their order.
TEST(DeviceTime, TextsInTheHoursOfTheSummerTimeChanges) {
    struct Case {
        const char* zone;
        QDate day;
        int hour; // the hour skipped or repeated
    };
    for (const Case& c : {Case{"Europe/Berlin", QDate(2026, 3, 29), 2},
                          Case{"Europe/Berlin", QDate(2026, 10, 25), 2},
                          Case{"America/New_York", QDate(2026, 3, 8), 2},
                          Case{"America/New_York", QDate(2026, 11, 1), 1}}) {
        ScopedTimeZone tz(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString().toStdString());
        const int64_t start = wallClockSeconds(Epoch, QDateTime(c.day, QTime(c.hour, 0)));
        QDateTime before = deviceTime(Epoch, uint32_t(start - 1));
        for (int minute = 0; minute < 60; minute += 7) {
            const QDateTime t = deviceTime(Epoch, uint32_t(start + 60 * minute + 5));
            ASSERT_TRUE(t.isValid()) << minute;
            EXPECT_EQ(t.date(), c.day);
            EXPECT_EQ(t.time(), QTime(c.hour, minute, 5));
            EXPECT_EQ(t.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                      c.day.toString(QStringLiteral("dd.MM.yyyy")) +
                          QStringLiteral(" %1:%2")
                              .arg(c.hour, 2, 10, QLatin1Char('0'))
                              .arg(minute, 2, 10, QLatin1Char('0')));
            EXPECT_LT(before, t);
            before = t;
        }
    }
}

TEST(DeviceTime, CounterIsReadAsSigned) {
    ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(deviceTime(Epoch, 0xFFFFFFFFu), at(2009, 12, 31, 23, 59, 59));
    EXPECT_EQ(deviceTime(Epoch, 3600u * 24 * 181 + 43200), at(2010, 7, 1, 12, 0, 0));
}

TEST(DeviceTime, EpochWithATimeOfDay) {
    const QDateTime epoch(QDate(2015, 6, 30), QTime(22, 0));
    EXPECT_EQ(wallClockAfter(epoch, 7200), at(2015, 7, 1, 0, 0, 0));
    EXPECT_EQ(wallClockSeconds(epoch, at(2015, 6, 30, 21, 0, 0)), -3600);
}

// Fractions of a second are dropped toward the epoch, after it as before it.
TEST(DeviceTime, SecondsTruncateTowardTheEpoch) {
    const struct {
        QDateTime t;
        int64_t seconds;
    } cases[] = {
        {QDateTime(QDate(2010, 1, 2), QTime(0, 0, 0, 500)), 86400},
        {QDateTime(QDate(2009, 12, 30), QTime(23, 59, 59, 500)), -86400},
        {QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59, 1)), 0},
        {QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58, 999)), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallClockSeconds(Epoch, c.t), c.seconds) << text(c.t).toStdString();
}

// An epoch whose midnight a zone skips (a change at 00:00) still counts from its date.
TEST(DeviceTime, EpochInASkippedHour) {
    ScopedTimeZone tz("America/Sao_Paulo");
    const QDateTime epoch(QDate(2018, 11, 4), QTime(0, 0));
    EXPECT_EQ(deviceTime(epoch, 1800), at(2018, 11, 4, 0, 30, 0));
    EXPECT_EQ(wallClockSeconds(epoch, QDateTime(QDate(2018, 11, 5), QTime(0, 0))), 86400);
}

TEST(DeviceTime, AnInvalidEpochGivesNoTime) {
    EXPECT_FALSE(deviceTime(QDateTime(), 60).isValid());
}

} // namespace
} // namespace kordan::devices
