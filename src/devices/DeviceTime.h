#pragma once

#include <QDateTime>
#include <cstdint>

// Device clocks and event words count seconds of the local wall clock since ClockEpoch: a
// count of n is the date and time the calendar shows n seconds after the epoch, with no
// daylight-saving shift. Every conversion between counts and times goes through here.
//
// A device time is a wall-clock date and time, not a moment: in a zone with summer time the
// night of the spring change has an hour that the local clock skips and the autumn night one
// it shows twice, yet a device counts through both as through any other hour. So device
// times are held as QDateTime in UTC, a time spec without transitions, where every date and
// time exists once: their date(), time() and toString() give the wall clock's texts. They
// compare with one another in wall-clock order and must never be converted to local time.
// Times given to these functions are read by their date() and time() only, so a local time
// that the zone skips is taken as the wall clock shows it.
namespace kordan::devices {

// The wall-clock time of a date and a time of day, held without transitions (see above).
QDateTime wallClock(const QDate& date, const QTime& time);

// The wall-clock date and time seconds after epoch (seconds may be negative); invalid when
// the epoch's date is invalid.
QDateTime wallClockAfter(const QDateTime& epoch, int64_t seconds);

// The signed number of whole wall-clock seconds from epoch to t, truncated toward zero.
int64_t wallClockSeconds(const QDateTime& epoch, const QDateTime& t);

// A clock's 32-bit counter read as a signed number of seconds after the epoch.
QDateTime deviceTime(const QDateTime& epoch, uint32_t counter);

} // namespace kordan::devices
