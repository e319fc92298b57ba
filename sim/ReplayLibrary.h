#pragma once

#include "link/OneWireLibrary.h"
#include "link/Trace.h"

#include <string>
#include <vector>

namespace kordan::sim {

// Plays the library calls of a recorded trace back as the adapter library, for tests that
// replay a session recorded at a site (or by a test). Each call takes the next recorded one,
// which must be the same call with the same arguments and the same bytes sent; it then gives
// the recorded result and the recorded bytes back. A call that differs, or one after the end
// of the recording, fails (a network error; a block exchanges nothing) and is noted, so a test
// sees where the program left the recorded path.
class ReplayLibrary final : public link::OneWireLibrary {
public:
    // The call lines of the trace; frames and notes are passed over.
    explicit ReplayLibrary(const std::vector<link::TraceLine>& trace);

    // False when a call line is not of the format (the replay then has no calls).
    bool valid() const { return valid_; }
    size_t callsLeft() const { return calls_.size() - next_; }
    // The first call that left the recording; empty while the replay follows it.
    const std::string& divergence() const { return divergence_; }

    int32_t startSession(int portNumber) override;
    void endSession(int32_t handle) override;
    int16_t setup(int32_t handle) override;
    int16_t touchReset(int32_t handle) override;
    int16_t first(int32_t handle, link::SearchState& state) override;
    int16_t readRom(int32_t handle, link::SearchState& state, std::array<int16_t, 8>& rom) override;
    int16_t block(int32_t handle, uint8_t* buffer, int16_t length) override;

    struct Call {
        std::string name;
        std::vector<long> arguments;
        long result = 0;
        std::vector<uint8_t> rom, out, in;
    };

private:
    // The next recorded call when it is `name` with these arguments; null after noting why not.
    const Call* take(const std::string& name, std::vector<long> arguments);

    std::vector<Call> calls_;
    size_t next_ = 0;
    bool valid_ = true;
    std::string divergence_;
};

} // namespace kordan::sim
