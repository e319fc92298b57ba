/*
 * Plays back the library calls of a trace. The constructor parses each call line into a Call, and
 * every library method passes its name and arguments to take, which returns the next recorded call
 * only when it matches. The first mismatch is kept in divergence_ and makes every later call fail.
 * Recorded rom and in bytes flow back to the caller, and block also checks the bytes sent against
 * out.
 */
#include "sim/ReplayLibrary.h"

#include "link/ErrorCodes.h"

#include <sstream>

namespace kordan::sim {

namespace {

namespace errc = link::errc;

// "name arguments = result [rom|out|in bytes...]"; endSession has no result.
bool parseCall(const std::string& text, ReplayLibrary::Call& call) {
    // E.g. "block 7 3 = 3 out 01 02 03 in AA BB CC" gives arguments 7 and 3, result 3 and two byte
    // sections. A word that is not a number makes stol or stoul throw, which the constructor
    // catches.
    std::istringstream words(text);
    if (!(words >> call.name))
        return false;
    std::string w;
    while (words >> w && w != "=")
        call.arguments.push_back(std::stol(w));
    // Without "=" the line has no result, which only endSession may omit.
    if (w != "=")
        return call.name == "endSession";
    if (!(words >> call.result))
        return false;
    std::vector<uint8_t>* section = nullptr;
    while (words >> w) {
        if (w == "rom" || w == "out" || w == "in") {
            section = w == "rom" ? &call.rom : w == "out" ? &call.out : &call.in;
            continue;
        }
        // Each byte must be exactly two hex digits and must follow a section name.
        if (!section || w.size() != 2)
            return false;
        section->push_back(uint8_t(std::stoul(w, nullptr, 16)));
    }
    return true;
}

std::string describe(const std::string& name, const std::vector<long>& arguments) {
    std::string s = name;
    for (long a : arguments)
        s += " " + std::to_string(a);
    return s;
}

} // namespace

ReplayLibrary::ReplayLibrary(const std::vector<link::TraceLine>& trace) {
    for (const link::TraceLine& line : trace) {
        if (line.kind != link::TraceLine::Kind::Call)
            continue;
        Call call;
        try {
            valid_ = parseCall(line.text, call);
        } catch (const std::exception&) {
            valid_ = false;
        }
        // One bad line discards the whole recording and sets divergence_, so every take fails from
        // the start.
        if (!valid_) {
            calls_.clear();
            divergence_ = "bad call line: " + line.text;
            return;
        }
        calls_.push_back(std::move(call));
    }
}

const ReplayLibrary::Call* ReplayLibrary::take(const std::string& name,
                                               std::vector<long> arguments) {
    // Only the first divergence is kept; after it every call fails without consuming a record.
    if (!divergence_.empty())
        return nullptr;
    const std::string made = describe(name, arguments);
    if (next_ >= calls_.size()) {
        divergence_ = "call " + std::to_string(next_ + 1) + ": " + made + " after the recording";
        return nullptr;
    }
    const Call& recorded = calls_[next_];
    if (recorded.name != name || recorded.arguments != arguments) {
        divergence_ = "call " + std::to_string(next_ + 1) + ": " + made + ", recorded " +
                      describe(recorded.name, recorded.arguments);
        return nullptr;
    }
    ++next_;
    return &recorded;
}

int32_t ReplayLibrary::startSession(int portNumber) {
    const Call* c = take("startSession", {portNumber});
    return c ? int32_t(c->result) : 0;
}

void ReplayLibrary::endSession(int32_t handle) {
    take("endSession", {handle});
}

int16_t ReplayLibrary::setup(int32_t handle) {
    const Call* c = take("setup", {handle});
    return c ? int16_t(c->result) : errc::BadAnswer;
}

int16_t ReplayLibrary::touchReset(int32_t handle) {
    const Call* c = take("touchReset", {handle});
    return c ? int16_t(c->result) : errc::BadAnswer;
}

int16_t ReplayLibrary::first(int32_t handle, link::SearchState& state) {
    state = {};
    const Call* c = take("first", {handle});
    if (!c)
        return errc::BadAnswer;
    // The ROM is copied, and the device marked found, only when the record holds exactly a full
    // ROM.
    if (c->rom.size() == state.rom.size()) {
        std::copy(c->rom.begin(), c->rom.end(), state.rom.begin());
        state.found = true;
    }
    return int16_t(c->result);
}

int16_t ReplayLibrary::readRom(int32_t handle, link::SearchState&, std::array<int16_t, 8>& rom) {
    const Call* c = take("readRom", {handle});
    if (!c)
        return errc::BadAnswer;
    for (size_t i = 0; i < rom.size() && i < c->rom.size(); ++i)
        rom[i] = c->rom[i];
    return int16_t(c->result);
}

int16_t ReplayLibrary::block(int32_t handle, uint8_t* buffer, int16_t length) {
    const size_t before = next_;
    const Call* c = take("block", {handle, length});
    if (!c)
        return 0;
    const bool bytes = buffer != nullptr && length > 0;
    // The four-iterator equal also requires out to hold exactly length bytes.
    if (bytes && !std::equal(c->out.begin(), c->out.end(), buffer, buffer + length)) {
        // The record is given back, so the message numbers it correctly and callsLeft still counts
        // it.
        next_ = before;
        divergence_ = "call " + std::to_string(next_ + 1) + ": block " + std::to_string(handle) +
                      " " + std::to_string(length) + " sends other bytes than recorded: " +
                      link::hexBytes({buffer, size_t(length)});
        return 0;
    }
    // Reply bytes replace the buffer only when the record holds exactly length of them; otherwise
    // the buffer keeps what was sent.
    if (bytes && c->in.size() == size_t(length))
        std::copy(c->in.begin(), c->in.end(), buffer);
    return int16_t(c->result);
}

} // namespace kordan::sim
