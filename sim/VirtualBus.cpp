/*
 * Implements the adapter library in process over a VirtualLine. Sessions are handles counted up
 * from nextHandle_ for ports 1-16 that are not switched off. Every call except next first counts
 * itself and returns a queued forced result if there is one, then checks the session and the
 * adapter before touching the line. Searches run Search ROM slot by slot and leave the verdict to
 * the link core's helpers, and readRom reports the ROM the last search left in the state.
 */
#include "sim/VirtualBus.h"

#include "link/ErrorCodes.h"
#include "link/RomSearch.h"

namespace kordan::sim {

namespace errc = link::errc;

namespace {

link::BusReset busReset(ResetResponse r) {
    switch (r) {
    case ResetResponse::Presence:
        return link::BusReset::Presence;
    case ResetResponse::AlarmPresence:
        return link::BusReset::AlarmPresence;
    case ResetResponse::Short:
        return link::BusReset::Short;
    case ResetResponse::NoPresence:
        break;
    }
    // NoPresence, and any value the switch does not list, maps to NoPresence.
    return link::BusReset::NoPresence;
}

} // namespace

VirtualBus::VirtualBus(VirtualLine& line) : line_(line) {}

void VirtualBus::setPortAvailable(int port, bool available) {
    if (port >= 1 && port <= 16)
        portOff_[size_t(port)] = !available;
}

void VirtualBus::setSupported(Call call, bool supported) {
    if (call == Call::Setup)
        setupSupported_ = supported;
    if (call == Call::TouchReset)
        resetSupported_ = supported;
}

void VirtualBus::force(Call call, int result, int times) {
    // Results queue in order per call, each answering one call; times of 0 or less queues nothing.
    for (int i = 0; i < times; ++i)
        forced_[size_t(call)].push_back(result);
}

bool VirtualBus::forced(Call call, int& result) {
    // The count rises whether or not a result is forced.
    ++counts_[size_t(call)];
    auto& queue = forced_[size_t(call)];
    if (queue.empty())
        return false;
    result = queue.front();
    queue.pop_front();
    return true;
}

int32_t VirtualBus::startSession(int portNumber) {
    int result = 0;
    if (forced(Call::StartSession, result))
        return result;
    if (portNumber < 1 || portNumber > 16 || portOff_[size_t(portNumber)])
        return 0;
    int32_t handle = nextHandle_++;
    sessions_.insert(handle);
    return handle;
}

void VirtualBus::endSession(int32_t handle) {
    int ignored = 0;
    // A forced result is only consumed here; the session closes anyway.
    forced(Call::EndSession, ignored);
    sessions_.erase(handle);
}

int16_t VirtualBus::setup(int32_t handle) {
    int result = 0;
    if (forced(Call::Setup, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
    // The checks run in this order, so without an adapter 3 is returned even when setup is
    // unsupported or set to fail.
    if (!adapter_)
        return 3;
    if (!setupSupported_)
        return 4;
    if (setupFails_)
        return 0;
    return line_.shorted() ? 2 : 1;
}

int16_t VirtualBus::touchReset(int32_t handle) {
    int result = 0;
    if (forced(Call::TouchReset, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
    if (!adapter_)
        return errc::NoAnswer;
    if (!resetSupported_)
        return 5;
    return link::touchResetResult(busReset(line_.reset()));
}

int16_t VirtualBus::first(int32_t handle, link::SearchState& state) {
    state = {};
    int result = 0;
    if (forced(Call::First, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
    if (!adapter_)
        return errc::NoAnswer;
    return search(state);
}

int16_t VirtualBus::next(int32_t handle, link::SearchState& state) {
    if (!sessionOpen(handle))
        return errc::BadHandle;
    if (!adapter_)
        return errc::NoAnswer;
    // After the last device, next clears the state and returns 0 without putting a reset or slots
    // on the line.
    if (state.lastDevice) {
        state = {};
        return 0;
    }
    return search(state);
}

// Search ROM, three slots a ROM bit: the bit, its complement, the direction taken. As the
// DS2480B's search accelerator does, a pass runs through all 64 bits even after the devices
// stopped answering (taking 1 there), so both backends put the same slots on the line and
// the link core's verdict decides for both.
int16_t VirtualBus::search(link::SearchState& state) {
    // A reset the link core rejects ends the search before any slot, with found cleared.
    if (const auto start = link::searchStartVerdict(busReset(line_.reset()))) {
        state.found = false;
        return *start;
    }
    line_.touchByte(0xF0);
    link::SearchPass pass;
    for (int n = 0; n < 64; ++n) {
        const bool bit = line_.touchBit(true);
        const bool complement = line_.touchBit(true);
        bool direction = bit;
        // Both slots reading 1 means no device answered; from that bit on every direction is 1.
        if (pass.silentFrom >= 0 || (bit && complement)) {
            if (pass.silentFrom < 0)
                pass.silentFrom = n;
            direction = true;
        } else if (bit == complement) {
            pass.conflicts |= uint64_t(1) << n;
            direction = link::searchDirection(state, n);
        }
        line_.touchBit(direction);
        // ROM bits are collected least significant first: bit n goes to byte n/8, bit n%8.
        if (direction)
            pass.rom[size_t(n / 8)] |= uint8_t(1u << (n % 8));
    }
    return link::searchVerdict(pass, state);
}

int16_t VirtualBus::readRom(int32_t handle, link::SearchState& state, std::array<int16_t, 8>& rom) {
    int result = 0;
    if (forced(Call::ReadRom, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
    // No slots are sent; the ROM comes only from a prior search that found a device.
    if (!state.found)
        return errc::NoDeviceFound;
    for (size_t i = 0; i < 8; ++i)
        rom[i] = state.rom[i];
    return 1;
}

int16_t VirtualBus::block(int32_t handle, uint8_t* buffer, int16_t length) {
    int result = 0;
    if (forced(Call::Block, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
    if (!adapter_)
        return errc::NoAnswer;
    if (buffer == nullptr || length < 0)
        return 0;
    for (int16_t i = 0; i < length; ++i)
        buffer[i] = line_.touchByte(buffer[i]);
    return length;
}

} // namespace kordan::sim
