#include "devices/DeviceTime.h"

namespace kordan::devices {

namespace {

constexpr int64_t SecondsPerDay = 86400;

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QDateTime wallClockAfter(const QDateTime& epoch, int64_t seconds) {
    const int64_t total = int64_t(epoch.time().msecsSinceStartOfDay() / 1000) + seconds;
    const int64_t days = floorDiv(total, SecondsPerDay);
    const int64_t rest = total - days * SecondsPerDay;
    return QDateTime(epoch.date().addDays(days), QTime(0, 0).addSecs(int(rest)));
}

int64_t wallClockSeconds(const QDateTime& epoch, const QDateTime& t) {
    const int64_t days = epoch.date().daysTo(t.date());
    const int64_t secs = int64_t(t.time().msecsSinceStartOfDay() / 1000) -
                         int64_t(epoch.time().msecsSinceStartOfDay() / 1000);
    return days * SecondsPerDay + secs;
}

QDateTime deviceTime(const QDateTime& epoch, uint32_t counter) {
    return wallClockAfter(epoch, int64_t(int32_t(counter)));
}

} // namespace kordan::devices
