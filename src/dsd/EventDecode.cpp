/*
 * Turns one raw event element into the store's texts: the seconds counter, which wraps around, is
 * placed against now, then formatted as a wall-clock date and time.
 */
#include "dsd/EventDecode.h"

#include "devices/DeviceTime.h"
#include "dsd/BlockScan.h"
#include "dsd/DsdLayout.h"
#include "store/NumberText.h"

namespace kordan::dsd {

QDateTime eventMoment(uint32_t seconds, const QDateTime& epoch, const QDateTime& now) {
    // The latest moment allowed is now, in seconds since epoch, plus one day.
    const int64_t limit = devices::wallClockSeconds(epoch, now) + 86400;
    int64_t k = 0;
    // When seconds already lie beyond the limit, k stays 0. Otherwise it is the largest whole
    // number of wraps that still fits: limit = 2^29 + 100 and seconds = 50 give k = 1, so the
    // moment is 2^29 + 50.
    if (limit >= int64_t(seconds))
        k = (limit - int64_t(seconds)) / TimeRange;
    return devices::wallClockAfter(epoch, int64_t(seconds) + k * TimeRange);
}

StoredEvent storedEvent(uint32_t erd, int64_t element, const QDateTime& epoch,
                        const QDateTime& now) {
    const uint32_t word = CEventsOfERD::word(element);
    StoredEvent e;
    e.erd = store::erdNumber(erd);
    // Only a mark touch carries a mark number; every other event gets the text of 0.
    e.mark = store::markWordText(eventType(word) == MarkTouch ? CEventsOfERD::mark(element) : 0);
    e.moment = eventMoment(eventSeconds(word), epoch, now);
    // An invalid moment leaves date and time empty, so dated() is false and the event is not
    // stored.
    if (e.moment.isValid()) {
        e.date = e.moment.date().toString(QStringLiteral("dd.MM.yyyy"));
        e.time = e.moment.time().toString(QStringLiteral("HH:mm"));
    }
    return e;
}

} // namespace kordan::dsd
