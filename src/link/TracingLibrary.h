#pragma once

#include "link/OneWireLibrary.h"
#include "link/Trace.h"

namespace kordan::link {

// Passes every call on to another adapter library and writes it to a trace with its
// arguments, its result and the bytes it moved (see link/Trace.h for the lines).
class TracingLibrary final : public OneWireLibrary {
public:
    TracingLibrary(OneWireLibrary& inner, TraceWriter& trace) : inner_(inner), trace_(trace) {}

    int32_t startSession(int portNumber) override;
    void endSession(int32_t handle) override;
    int16_t setup(int32_t handle) override;
    int16_t touchReset(int32_t handle) override;
    int16_t first(int32_t handle, SearchState& state) override;
    int16_t readRom(int32_t handle, SearchState& state, std::array<int16_t, 8>& rom) override;
    int16_t block(int32_t handle, uint8_t* buffer, int16_t length) override;
    // Passed on untraced: the frames on the line show the speed.
    bool setOverdrive(int32_t handle, bool on) override { return inner_.setOverdrive(handle, on); }

private:
    OneWireLibrary& inner_;
    TraceWriter& trace_;
};

} // namespace kordan::link
