#pragma once

#include <QDateTime>
#include <cstdint>

// Device clocks and event words count seconds of the local wall clock since ClockEpoch: a
// count of n is the date and time the calendar shows n seconds after the epoch, with no
// daylight-saving shift. Every conversion between counts and times goes through here.
namespace kordan::devices {

// The local date and time seconds after epoch on the wall clock (seconds may be negative).
QDateTime wallClockAfter(const QDateTime& epoch, int64_t seconds);

// The signed number of wall-clock seconds from epoch to t.
int64_t wallClockSeconds(const QDateTime& epoch, const QDateTime& t);

// A clock's 32-bit counter read as a signed number of seconds after the epoch.
QDateTime deviceTime(const QDateTime& epoch, uint32_t counter);

} // namespace kordan::devices
