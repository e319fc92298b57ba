#pragma once

#include "sim/VirtualDevice.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace kordan::sim {

class TimeSource;

// A device of a scenario, ready to be put on the reader.
struct ScenarioDevice {
    QString id;
    QString type; // DS1990A, DS1994, DS1996, DS1904
    QString note; // what the device stands for, shown to the person using the simulator
    std::unique_ptr<VirtualDevice> device;
};

struct Scenario {
    QDateTime epoch; // the clock epoch of the devices' times
    std::vector<ScenarioDevice> devices;
};

struct ScenarioResult {
    Scenario scenario;
    QString error; // empty when the scenario was read
};

// Reads a scenario file (JSON). Paths of memory images are relative to the file's folder;
// now is the moment that relative times and "now" count from.
//
// {
//   "epoch": "01.01.2010",                      optional, the program's StartDate
//   "devices": [
//     {"id": "mark-gate", "type": "DS1990A", "serial": "00000000A1B2", "note": "..."},
//     {"id": "clock", "type": "DS1994", "serial": "...", "clock": "now",
//      "erds": ["00A1F3"], "touches": 1, "initialised": true, "memory": "clock.bin"},
//     {"id": "clock2", "type": "DS1904", "serial": "...", "clock": "-1h", "unavailable": false},
//     {"id": "dsd", "type": "DS1996", "serial": "...", "memory": "dsd.bin"
//      or "blocks": [{"erd": "00A1F3", "events": [
//          {"time": "-6d 08:05:00", "type": 6, "mark": "0000A1B2"}, ...]}]}
//   ]
// }
//
// Times: "now", an offset from now ("-90s", "-2h", "+1d"), a day offset with a time of day
// ("-6d 08:05:00"), or a local date and time "2026-12-07 08:05:00". A clock may stand before
// the epoch ("2009-12-31 23:00:00"): its counter then holds the negative count, as the
// program reads it; an ERD's event cannot.
//
// Faults, to see how the program takes them:
//   "type": "other", "family": "10"   a device of a family the program does not know
//   "crc": "5A"                       (any device) this CRC byte in the ROM, not the right one
//   "alarm": true                     (any device) it answers resets with an alarm presence
//   {"id": "wet", "type": "short"}    a short on the reader while it is put there
//   "registers": "00 1C ..."          (DS1994) the 30 bytes of the register page as they
//                                     stand, clock, control and alarms included; applied
//                                     after "clock", "touches" and "initialised"
//   "control": "2C"                   (DS1904) the device control byte instead of a running
//                                     oscillator (bits 7-4 flags, 0x20 "not available";
//                                     bit 3 runs the oscillator; the chip reads bit 2 as
//                                     bit 3 and bits 1-0 as 0)
//   "running": false                  (DS1994) its clock stands still
ScenarioResult loadScenario(const QString& path, const QDateTime& now, TimeSource* time = nullptr);

// The same from JSON text; baseDir resolves memory image paths.
ScenarioResult parseScenario(const QByteArray& json, const QString& baseDir, const QDateTime& now,
                             TimeSource* time = nullptr);

// Seconds from epoch to t as a device clock counts them, on the local wall clock (before the
// epoch: negative, as the 32-bit counter holds it).
uint32_t deviceSeconds(const QDateTime& epoch, const QDateTime& t);

} // namespace kordan::sim
