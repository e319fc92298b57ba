#pragma once

#include "app/ProgramState.h"
#include "link/OneWireLibrary.h"

#include <QString>
#include <array>
#include <optional>

// The three steps that bring the 1-Wire link up (session start, adapter set-up, bus
// reset), each with what the status line shows when it fails.
namespace kordan::link {

// What a step leaves for the status line.
struct LinkStep {
    bool ok = false;
    bool red = false;              // the step failed visibly: LPortStatus turns red
    std::optional<QString> text;   // new text of LPortStatus; none keeps the text it has
    std::optional<QString> detail; // what the text cannot say in its room: its tooltip
    bool dropDevice = false;       // LDevice emptied and DeviceKind = 0
};

// What the status line and the device label show after a run of link steps: each step that
// says something overrides what the steps before it said, as if each had been shown in turn.
struct LinkStatus {
    std::optional<QString> text;
    std::optional<QString> detail; // the tooltip of text
    std::optional<bool> red;       // LPortStatus in red, or in the window text colour
    bool dropDevice = false;       // LDevice emptied
    // Adds what step shows; returns whether the step succeeded.
    bool add(const LinkStep& step);
};

// The COM number for the session start from the port choice: with PortManual the index
// plus 1, otherwise the number after "COM" in PortNames[PortIndex]. No value when the
// port is switched off (index < 0); 0 when the entry is missing or not a number.
std::optional<int> sessionPortNumber(bool portManual, int32_t portIndex,
                                     const QStringList& portNames);

// Session start on the chosen port. Sets AdapterReady = false and SessionHandle.
// A null library counts as an unavailable port.
LinkStep startSession(OneWireLibrary* lib, ProgramState& state);
// TMSetup on the open session.
LinkStep setupAdapter(OneWireLibrary* lib, const ProgramState& state);
// TMTouchReset on the open session: ok when a presence pulse was seen.
LinkStep resetBus(OneWireLibrary* lib, const ProgramState& state);

// An error the library reported by its number: the text of the error file, in red.
LinkStep errorStep(const ProgramState& state, int group, int16_t number);

// The status texts of the non-negative failure results; none where the previous text stays.
std::optional<QString> setupFailureText(int16_t result);
std::optional<QString> resetFailureText(int16_t result);
QString portUnavailableText();
// The port's device may not be opened by this user: the status names the device and the
// cure in the room of the status line, the detail tells the whole of it.
QString portAccessDeniedText(const QString& devicePath);
QString portAccessDeniedDetail(int com, const QString& devicePath, const QString& user);
// For a detected port that no COM number leads to (it goes by the kernel's name).
QString portWithoutNumberText(const QString& name);

// The ROM bytes in transmission order from the two halves of a ROM number.
std::array<uint8_t, 8> romBytes(uint32_t low, uint32_t high);

} // namespace kordan::link
