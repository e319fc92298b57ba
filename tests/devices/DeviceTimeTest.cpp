#include "devices/DeviceTime.h"

#include "support/QtPrinters.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace kordan::devices {
namespace {

const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));

QDateTime at(int y, int m, int d, int h, int n, int s) {
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// Device counts are calendar seconds: a clock set in summer reads back the same wall time,
// in a zone with daylight saving as in one without.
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
        {at(2027, 1, 5, 18, 48, 31), 536870911},
        {at(2009, 12, 31, 0, 0, 0), -86400},
        {at(2009, 12, 31, 23, 0, 0), -3600},
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "Europe/Moscow", "America/New_York"}) {
        ScopedTimeZone tz(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.t.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(wallClockSeconds(Epoch, c.t), c.seconds);
            EXPECT_EQ(wallClockAfter(Epoch, c.seconds), c.t);
        }
    }
}

TEST(DeviceTime, CounterIsReadAsSigned) {
    ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(deviceTime(Epoch, 0xFFFFFFFFu), at(2009, 12, 31, 23, 59, 59));
    EXPECT_EQ(deviceTime(Epoch, 3600u * 24 * 181 + 43200), at(2010, 7, 1, 12, 0, 0));
}

TEST(DeviceTime, EpochWithATimeOfDay) {
    const QDateTime epoch = at(2015, 6, 30, 22, 0, 0);
    EXPECT_EQ(wallClockAfter(epoch, 7200), at(2015, 7, 1, 0, 0, 0));
    EXPECT_EQ(wallClockSeconds(epoch, at(2015, 6, 30, 21, 0, 0)), -3600);
}

} // namespace
} // namespace kordan::devices
