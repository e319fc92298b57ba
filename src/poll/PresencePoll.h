#pragma once

#include "app/ProgramState.h"
#include "link/LinkSession.h"
#include "link/OneWireLibrary.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kordan::store {
class Register;
}

namespace kordan::poll {

// What one tick of the presence poll needs from the link, the devices and the registers.
// The reader provides it (poll/ReaderPoll.h); tests give fakes.
class PollSteps {
public:
    virtual ~PollSteps() = default;
    virtual bool doSession() = 0;
    virtual bool doSetup() = 0;
    virtual bool doReset() = 0;
    virtual void showErrorStatus(int group, int16_t number) = 0;
    virtual int16_t firstDevice(link::SearchState& state) = 0;
    virtual int16_t readRom(link::SearchState& state, std::array<int16_t, 8>& rom) = 0;
    virtual bool readTimeKeepingReg(std::array<uint8_t, 42>& frame) = 0;
    virtual bool readDS1904Clock(std::array<uint8_t, 20>& frame) = 0;
    virtual bool readPage(uint8_t ta1, uint8_t ta2, std::array<uint8_t, 44>& frame) = 0;
    // The register of marks, if there is one.
    virtual const store::Register* marks() = 0;
    virtual QDateTime now() = 0;
};

// What a tick shows. Every field left empty keeps what the window shows.
struct PollView {
    // What the tick's link steps showed; the fields below are shown after it.
    link::LinkStatus linkStatus;
    bool clearClockLog = false, clearDsdLog = false;
    bool resizeForm = false; // the clock panel was shown: lay it out again
    std::optional<bool> panelClock, panelDsd;
    std::optional<bool> addMark, goToMark;
    std::optional<QString> device;     // LDevice
    std::optional<QString> portStatus; // LPortStatus, in the window text colour

    // SynchroClock page
    std::optional<bool> startClock, findERD, clear1994;
    std::optional<bool> resetERD, autoClear1994, autoFindERD;
    std::optional<QString> clockText, pcText;
    std::optional<QDateTime> drawClock, drawPc; // a null time draws the face without hands
    std::optional<QString> touchCount;
    std::optional<int> memoryFill;

    // DSD page: download and both searches; the clearing also where a clearing did not finish
    std::optional<bool> dsdButtons, dsdClear;
};

// The operation logs that report a failed operation. Such a log stays readable, with its
// panel in view, after the device has left the reader, until the next operation clears it:
// otherwise the next tick would hide what went wrong before the user could read it.
struct HeldLogs {
    bool clock = false, dsd = false;
};

// One tick: keeps the link up, recognises the device on the reader and reads what it shows.
// Updates the session flags and the device variables of state. A panel whose log is held
// stays in view while its device is away, with its buttons disabled.
PollView pollTick(ProgramState& state, bool mainStoreOpen, PollSteps& steps, HeldLogs held = {});

// DeviceKind for a family code; 0 for an unknown family.
int32_t kindOfFamily(uint8_t family);
// "dd mmmm yyyy hh:nn:ss" with the Russian month name ("13 декабря 2026 04:37:37"), whatever
// the machine's locale.
QString clockDisplay(const QDateTime& t);

} // namespace kordan::poll
