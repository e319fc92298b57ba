#include "sim/VirtualBus.h"

#include "link/Crc8.h"
#include "link/ErrorCodes.h"

namespace kordan::sim {

namespace errc = link::errc;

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
    for (int i = 0; i < times; ++i)
        forced_[size_t(call)].push_back(result);
}

bool VirtualBus::forced(Call call, int& result) {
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
    forced(Call::EndSession, ignored);
    sessions_.erase(handle);
}

int16_t VirtualBus::setup(int32_t handle) {
    int result = 0;
    if (forced(Call::Setup, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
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
    switch (line_.reset()) {
    case ResetResponse::Presence:
        return 1;
    case ResetResponse::NoPresence:
        return 0;
    case ResetResponse::AlarmPresence:
        return 2;
    case ResetResponse::Short:
        return 3;
    }
    return 0;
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
    if (state.lastDevice) {
        state = {};
        return 0;
    }
    return search(state);
}

// Search ROM: per bit, read the bit and its complement, then write the direction taken.
// Below the last discrepancy the path of the previous ROM is taken again, at it the 1 branch,
// above it the 0 branch; with lastDiscrepancy 0 (a first search) every discrepancy takes 0.
int16_t VirtualBus::search(link::SearchState& state) {
    state.found = false;
    switch (line_.reset()) {
    case ResetResponse::NoPresence:
        return 0;
    case ResetResponse::Short:
        return errc::LineShorted;
    default:
        break;
    }
    line_.touchByte(0xF0);
    std::array<uint8_t, 8> rom{};
    int lastZero = 0;
    for (int n = 1; n <= 64; ++n) {
        bool bit = line_.touchBit(true);
        bool complement = line_.touchBit(true);
        if (bit && complement)
            return n == 1 ? 0 : errc::SearchFailed;
        bool direction;
        if (bit != complement) {
            direction = bit;
        } else if (n < state.lastDiscrepancy) {
            direction = ((state.rom[size_t((n - 1) / 8)] >> ((n - 1) % 8)) & 1) != 0;
        } else {
            direction = n == state.lastDiscrepancy;
        }
        if (!direction && bit == complement)
            lastZero = n; // a discrepancy where the 0 branch was taken
        line_.touchBit(direction);
        if (direction)
            rom[size_t((n - 1) / 8)] |= uint8_t(1u << ((n - 1) % 8));
    }
    if (link::crc8(rom) != 0 || rom[0] == 0)
        return errc::RomCrcError;
    state.rom = rom;
    state.lastDiscrepancy = lastZero;
    state.lastDevice = lastZero == 0;
    state.found = true;
    return 1;
}

int16_t VirtualBus::readRom(int32_t handle, link::SearchState& state, std::array<int16_t, 8>& rom) {
    int result = 0;
    if (forced(Call::ReadRom, result))
        return int16_t(result);
    if (!sessionOpen(handle))
        return errc::BadHandle;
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
