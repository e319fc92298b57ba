#pragma once

#include "link/SerialLine.h"
#include "link/Trace.h"

#include <memory>

namespace kordan::link {

// A serial line that passes everything on and writes each frame, break, baud change and
// failed transfer to a trace.
class TracedLine final : public SerialLine {
public:
    TracedLine(std::unique_ptr<SerialLine> inner, FrameTrace& trace)
        : inner_(std::move(inner)), trace_(trace) {}

    bool setBaud(int baud) override;
    int baud() const override { return inner_->baud(); }
    void sendBreak() override;
    void discardInput() override { inner_->discardInput(); }
    void waitSent() override { inner_->waitSent(); }
    Io write(std::span<const uint8_t> bytes, Clock::time_point deadline) override;
    Io read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline) override;
    Io transfer(std::span<const uint8_t> out, std::span<uint8_t> in, size_t& got,
                Clock::time_point deadline) override;

private:
    void noteFailure(const char* what, Io io, size_t got);

    std::unique_ptr<SerialLine> inner_;
    FrameTrace& trace_;
};

} // namespace kordan::link
