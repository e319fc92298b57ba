/*
 * Forwards every SerialLine call to the inner line and records it on a FrameTrace. Bytes sent are
 * traced before they go out and bytes received after they arrive, so the trace keeps the order
 * seen on the line; calls that end in a timeout, hang-up or error add a note with how many bytes
 * had arrived.
 */
#include "link/TracedLine.h"

namespace kordan::link {

bool TracedLine::setBaud(int baud) {
    const bool ok = inner_->setBaud(baud);
    // Noted after the inner call so the trace tells whether the rate was taken.
    trace_.note("baud " + std::to_string(baud) + (ok ? "" : " refused"));
    return ok;
}

void TracedLine::sendBreak() {
    trace_.note("break");
    inner_->sendBreak();
}

void TracedLine::noteFailure(const char* what, Io io, size_t got) {
    const char* how = io == Io::Timeout ? "timeout" : io == Io::HungUp ? "hang-up" : "failed";
    trace_.note(std::string(what) + " " + how + " after " + std::to_string(got) + " bytes");
}

SerialLine::Io TracedLine::write(std::span<const uint8_t> bytes, Clock::time_point deadline) {
    trace_.frame(FrameTrace::Direction::ToAdapter, bytes);
    const Io io = inner_->write(bytes, deadline);
    if (io != Io::Ok)
        noteFailure("write", io, 0);
    return io;
}

SerialLine::Io TracedLine::read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline) {
    const Io io = inner_->read(out, got, deadline);
    // Only the bytes that actually arrived are traced, also when the read ended early.
    if (got > 0)
        trace_.frame(FrameTrace::Direction::FromAdapter, out.first(got));
    if (io != Io::Ok)
        noteFailure("read", io, got);
    return io;
}

SerialLine::Io TracedLine::transfer(std::span<const uint8_t> out, std::span<uint8_t> in,
                                    size_t& got, Clock::time_point deadline) {
    // The whole request is traced before the transfer, even if only part of it gets out.
    trace_.frame(FrameTrace::Direction::ToAdapter, out);
    const Io io = inner_->transfer(out, in, got, deadline);
    if (got > 0)
        trace_.frame(FrameTrace::Direction::FromAdapter, in.first(got));
    if (io != Io::Ok)
        noteFailure("transfer", io, got);
    return io;
}

} // namespace kordan::link
