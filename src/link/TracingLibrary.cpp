/*
 * Wraps another adapter library: each call is passed on first and then written to the trace as one
 * "call" line with its arguments and result. Calls that return a ROM add its bytes when the result
 * shows one was found, and block adds the bytes sent and received.
 */
#include "link/TracingLibrary.h"

#include <string>
#include <vector>

namespace kordan::link {

namespace {

// "setup 1 = 1": name, argument, equals sign, result.
std::string callText(const char* name, long argument, long result) {
    return std::string(name) + " " + std::to_string(argument) + " = " + std::to_string(result);
}

} // namespace

int32_t TracingLibrary::startSession(int portNumber) {
    const int32_t r = inner_.startSession(portNumber);
    trace_.call(callText("startSession", portNumber, r));
    return r;
}

void TracingLibrary::endSession(int32_t handle) {
    inner_.endSession(handle);
    // endSession returns nothing, so its line has no "=" part.
    trace_.call("endSession " + std::to_string(handle));
}

int16_t TracingLibrary::setup(int32_t handle) {
    const int16_t r = inner_.setup(handle);
    trace_.call(callText("setup", handle, r));
    return r;
}

int16_t TracingLibrary::touchReset(int32_t handle) {
    const int16_t r = inner_.touchReset(handle);
    trace_.call(callText("touchReset", handle, r));
    return r;
}

int16_t TracingLibrary::first(int32_t handle, SearchState& state) {
    const int16_t r = inner_.first(handle, state);
    std::string text = callText("first", handle, r);
    // The ROM is added only when the search reports a device found.
    if (state.found)
        text += " rom " + hexBytes(state.rom);
    trace_.call(text);
    return r;
}

int16_t TracingLibrary::readRom(int32_t handle, SearchState& state, std::array<int16_t, 8>& rom) {
    const int16_t r = inner_.readRom(handle, state, rom);
    std::string text = callText("readRom", handle, r);
    // A result of 1 is taken as a ROM read; each 16-bit element is cut to its low byte for the hex
    // text.
    if (r == 1) {
        std::array<uint8_t, 8> bytes{};
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(rom[i]);
        text += " rom " + hexBytes(bytes);
    }
    trace_.call(text);
    return r;
}

int16_t TracingLibrary::block(int32_t handle, uint8_t* buffer, int16_t length) {
    // A null buffer or a length of zero or less traces only the counts.
    const bool bytes = buffer != nullptr && length > 0;
    std::vector<uint8_t> out;
    // The buffer is read again after the call for the in bytes, so the out bytes are copied first.
    if (bytes)
        out.assign(buffer, buffer + length);
    const int16_t r = inner_.block(handle, buffer, length);
    std::string text = "block " + std::to_string(handle) + " " + std::to_string(length) + " = " +
                       std::to_string(r);
    if (bytes)
        text += " out " + hexBytes(out) + " in " + hexBytes({buffer, size_t(length)});
    trace_.call(text);
    return r;
}

} // namespace kordan::link
