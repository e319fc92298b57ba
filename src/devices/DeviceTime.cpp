/*
 * Converts between seconds counted on the wall clock from an epoch and date-times held in UTC. A
 * total is split into whole days and a second of the day, so no zone transition enters the sums.
 */
#include "devices/DeviceTime.h"

namespace kordan::devices {

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t MsecsPerSecond = 1000;

// Rounds toward minus infinity: floorDiv(-1, 86400) is 0 - 1 = -1.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QDateTime wallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClockAfter(const QDateTime& epoch, int64_t seconds) {
    const int64_t total = int64_t(epoch.time().msecsSinceStartOfDay() / 1000) + seconds;
    const int64_t days = floorDiv(total, SecondsPerDay);
    // Stays in 0-86399: a total of -1 gives days -1 and rest 86399, which is 23:59:59 the day
    // before.
    const int64_t rest = total - days * SecondsPerDay;
    return wallClock(epoch.date().addDays(days), QTime(0, 0).addSecs(int(rest)));
}

int64_t wallClockSeconds(const QDateTime& epoch, const QDateTime& t) {
    const int64_t days = epoch.date().daysTo(t.date());
    const int64_t msecs =
        int64_t(t.time().msecsSinceStartOfDay()) - int64_t(epoch.time().msecsSinceStartOfDay());
    // C++ division truncates toward zero, before the epoch as after it.
    return (days * SecondsPerDay * MsecsPerSecond + msecs) / MsecsPerSecond;
}

QDateTime deviceTime(const QDateTime& epoch, uint32_t counter) {
    // A counter of 0xFFFFFFFF becomes -1, one second before the epoch.
    return wallClockAfter(epoch, int64_t(int32_t(counter)));
}

} // namespace kordan::devices
