/*
 * Each override calls the wrapped library first and then records the call and its result through
 * note. note stores the record, runs the afterCall hook with the stored copy, and returns the
 * result for the override to pass back.
 */
#include "sim/CallRecorder.h"

#include <algorithm>

namespace kordan::sim {

// Counts the records of one call kind: after two startSession calls and one block,
// count(StartSession) is 2.
int CallRecorder::count(LibraryCall call) const {
    return int(std::count_if(records_.begin(), records_.end(),
                             [call](const Record& r) { return r.call == call; }));
}

int CallRecorder::note(Record record) {
    records_.push_back(std::move(record));
    if (afterCall)
        afterCall(records_.back());
    return records_.back().result;
}

int32_t CallRecorder::startSession(int portNumber) {
    return note({LibraryCall::StartSession, inner_.startSession(portNumber), {}, {}});
}

// endSession has no result, so 0 is recorded for it.
void CallRecorder::endSession(int32_t handle) {
    inner_.endSession(handle);
    note({LibraryCall::EndSession, 0, {}, {}});
}

int16_t CallRecorder::setup(int32_t handle) {
    return int16_t(note({LibraryCall::Setup, inner_.setup(handle), {}, {}}));
}

int16_t CallRecorder::touchReset(int32_t handle) {
    return int16_t(note({LibraryCall::TouchReset, inner_.touchReset(handle), {}, {}}));
}

int16_t CallRecorder::first(int32_t handle, link::SearchState& state) {
    return int16_t(note({LibraryCall::First, inner_.first(handle, state), {}, {}}));
}

int16_t CallRecorder::readRom(int32_t handle, link::SearchState& state,
                              std::array<int16_t, 8>& rom) {
    return int16_t(note({LibraryCall::ReadRom, inner_.readRom(handle, state, rom), {}, {}}));
}

// The buffer is copied before and after the inner call because the exchange puts the returned
// bytes in the same buffer. A null buffer or a length of 0 or less leaves both copies empty.
int16_t CallRecorder::block(int32_t handle, uint8_t* buffer, int16_t length) {
    Record record{LibraryCall::Block, 0, {}, {}};
    if (buffer != nullptr && length > 0)
        record.sent.assign(buffer, buffer + length);
    record.result = inner_.block(handle, buffer, length);
    if (buffer != nullptr && length > 0)
        record.received.assign(buffer, buffer + length);
    return int16_t(note(std::move(record)));
}

} // namespace kordan::sim
