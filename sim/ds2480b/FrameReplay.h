#pragma once

#include "link/Trace.h"
#include "sim/ds2480b/Ds2480bModel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kordan::sim {

// Where the adapter model answers a recorded write otherwise than the recorded adapter did.
struct FrameDifference {
    size_t line = 0; // the write's position among the trace's lines, from 1
    std::vector<uint8_t> recorded, emulated;
};

// Plays the host's side of a trace to the adapter model: its writes, breaks and baud changes
// in their order. Each write that the host read an answer to is compared with what the model
// answers; the differences come back (none when the model behaves as the recorded adapter).
// The devices on the model's line must be those of the recording; `beforeLine`, when given,
// runs before each line, to change them as they changed at the site (a device lifted).
std::vector<FrameDifference>
replayFrames(const std::vector<link::TraceLine>& trace, Ds2480bModel& model,
             const std::function<void(const link::TraceLine&)>& beforeLine = {});

} // namespace kordan::sim
