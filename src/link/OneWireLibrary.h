#pragma once

#include <array>
#include <cstdint>

namespace kordan::link {

// State of a device search, owned by the caller between the first search and the ROM read.
struct SearchState {
    std::array<uint8_t, 8> rom{}; // the device found, in transmission order
    int lastDiscrepancy = 0;
    bool lastDevice = false;
    bool found = false;
};

// The seven calls through which the program drives a 1-Wire adapter. Results are exactly
// those the callers rely on; failures come back as values, never as exceptions.
class OneWireLibrary {
public:
    virtual ~OneWireLibrary() = default;

    // portNumber is the COM number, 1-based. > 0: the session's handle; 0: the port is
    // unavailable; < 0: an error code (session errors).
    virtual int32_t startSession(int portNumber) = 0;
    virtual void endSession(int32_t handle) = 0;

    // TMSetup: 1 ready; 0 set-up failed; 2 set up but the line is shorted; 3 no adapter;
    // 4 not supported; < 0 error code (hardware errors).
    virtual int16_t setup(int32_t handle) = 0;

    // TMTouchReset: 1 presence pulse; 0 no device; 2 alarm presence pulse; 3 line shorted;
    // 5 not supported; < 0 error code (hardware errors).
    virtual int16_t touchReset(int32_t handle) = 0;

    // First device search: 1 a device found; 0 none; < 0 error code (network errors).
    virtual int16_t first(int32_t handle, SearchState& state) = 0;

    // ROM of the device found: 1 and rom[0..7] the ROM bytes, family code first, one byte
    // per entry; any other value is an error (network errors). The caller sets rom[0] = 0.
    virtual int16_t readRom(int32_t handle, SearchState& state, std::array<int16_t, 8>& rom) = 0;

    // Sends every byte of buffer on the bus and replaces it in place by the byte read back.
    // Returns the number of bytes exchanged; anything but length is a failed exchange.
    virtual int16_t block(int32_t handle, uint8_t* buffer, int16_t length) = 0;

    // Not one of the seven: the speed of the resets and exchanges that follow on the session.
    // true asks for overdrive; the result says whether they now run at overdrive. An adapter
    // without it keeps this default and stays at standard speed.
    virtual bool setOverdrive(int32_t /*handle*/, bool /*on*/) { return false; }

    // Not one of the seven: after a failed transaction, brings the link back at once instead
    // of at the adapter's next detection, taking no longer than one detection. true when the
    // link is usable again. An adapter that cannot lose its link keeps this default.
    virtual bool recoverLink(int32_t /*handle*/) { return true; }
};

} // namespace kordan::link
