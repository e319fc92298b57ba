#pragma once

#include <array>
#include <cstdint>

// Negative results of the adapter library calls. The status line shows them through
// erc.txt, by section (the call's error group) and number; every code below has a text
// there. The same numbers mean the same thing in every group that uses them.
namespace kordan::link::errc {

// Shared by the groups.
constexpr int16_t BadHandle = -1; // no session with that handle
constexpr int16_t PortIo = -2;    // reading or writing the port failed
constexpr int16_t NoAnswer = -3;  // the adapter did not answer in time
constexpr int16_t BadAnswer = -4; // the adapter answered outside its protocol
constexpr int16_t PortLost = -5;  // the port went away (converter unplugged, hang-up)

// Session start (group 1, SessionError).
constexpr int16_t BadPortNumber = -10;    // COM number outside 1..16 or without a device path
constexpr int16_t PortMissing = -11;      // the device path does not exist
constexpr int16_t PortAccessDenied = -12; // no permission (user not in the dialout group)
constexpr int16_t PortBusy = -13;         // another program holds the port
constexpr int16_t PortNotSerial = -14;    // the path is not a serial port
constexpr int16_t PortOpenFailed = -15;   // any other failure to open or configure the port

// First device search and ROM read (group 4, NetworkError).
// (A ROM that fails its CRC-8 is handed over as found: the caller checks it.)
constexpr int16_t SearchFailed = -20;  // the device stopped answering during the search
constexpr int16_t NoDeviceFound = -22; // ROM read without a device found by a search
constexpr int16_t LineShorted = -23;   // the search met a shorted line

// Every code each group can carry, for the text file and its check.
inline constexpr std::array<int16_t, 11> SessionCodes{
    BadHandle,   PortIo,           NoAnswer, BadAnswer,     PortLost,      BadPortNumber,
    PortMissing, PortAccessDenied, PortBusy, PortNotSerial, PortOpenFailed};
inline constexpr std::array<int16_t, 5> HardwareCodes{BadHandle, PortIo, NoAnswer, BadAnswer,
                                                      PortLost};
inline constexpr std::array<int16_t, 8> NetworkCodes{
    BadHandle, PortIo, NoAnswer, BadAnswer, PortLost, SearchFailed, NoDeviceFound, LineShorted};

} // namespace kordan::link::errc
