#pragma once

#include "link/OneWireLibrary.h"
#include "sim/LibraryCall.h"

#include <functional>
#include <vector>

namespace kordan::sim {

// Passes every call on to another adapter library and records it: which call, its result,
// and for a block exchange the bytes sent and the bytes that came back. A hook runs after
// each call, so a test can act between two calls (move a clock, lift a device).
class CallRecorder : public link::OneWireLibrary {
public:
    struct Record {
        LibraryCall call;
        int result;
        std::vector<uint8_t> sent;     // block exchange only
        std::vector<uint8_t> received; // block exchange only
    };

    explicit CallRecorder(link::OneWireLibrary& inner) : inner_(inner) {}

    const std::vector<Record>& records() const { return records_; }
    int count(LibraryCall call) const;
    void clear() { records_.clear(); }
    std::function<void(const Record&)> afterCall;

    int32_t startSession(int portNumber) override;
    void endSession(int32_t handle) override;
    int16_t setup(int32_t handle) override;
    int16_t touchReset(int32_t handle) override;
    int16_t first(int32_t handle, link::SearchState& state) override;
    int16_t readRom(int32_t handle, link::SearchState& state, std::array<int16_t, 8>& rom) override;
    int16_t block(int32_t handle, uint8_t* buffer, int16_t length) override;

private:
    int note(Record record);

    link::OneWireLibrary& inner_;
    std::vector<Record> records_;
};

} // namespace kordan::sim
