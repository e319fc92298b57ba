#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace kordan::dsd {

// An event in the text forms of the store.
struct StoredEvent {
    QString erd;      // 6 hexadecimal digits
    QString mark;     // 8 hexadecimal digits, 00000000 for events without a mark
    QString date;     // dd.mm.yyyy
    QString time;     // hh:nn, the seconds dropped
    QDateTime moment; // the wall-clock date and time (devices/DeviceTime.h)

    // Whether the date and time texts could be made; an event without them is not stored.
    bool dated() const { return !date.isEmpty() && !time.isEmpty(); }
};

// The wall-clock moment of an event whose word holds seconds (29 bits) since epoch. The ERDs keep
// the count modulo 2^29, so the moment is epoch + seconds + k * 2^29 s with the largest k >= 0 that
// is not later than a day after now (k = 0 when there is none).
QDateTime eventMoment(uint32_t seconds, const QDateTime& epoch, const QDateTime& now);

// The texts of an event element (event word low, mark number high) of ERD erd. The date
// and time texts are those of the wall clock, also in the hour a summer-time change skips or
// repeats; they are empty when they cannot be made (an invalid epoch).
StoredEvent storedEvent(uint32_t erd, int64_t element, const QDateTime& epoch,
                        const QDateTime& now);

} // namespace kordan::dsd
