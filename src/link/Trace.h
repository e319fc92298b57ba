#pragma once

#include "link/LinkClock.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A field trace: every frame between the program and the adapter, with its time and
// direction, and every call of the adapter library with its bytes, one line each, so that a
// problem seen at a site can be looked at and played back. The format:
//
//   # kordan trace 1
//   0.000000 call startSession 16 = 1
//   0.000310 note break
//   0.004210 > 17 45 5B 0F 91                 bytes to the adapter
//   0.015020 < 16 44 5A 00 93                 bytes from the adapter
//   0.120000 call touchReset 1 = 1
//   0.130000 call first 1 = 1 rom 0C 5E 4D 3C 00 00 00 A3
//   0.140000 call block 1 44 = 44 out 55 0C ... in 55 0C ...
//
// The time is in seconds since the trace began. Lines starting with # are comments.
namespace kordan::link {

// Where traced frames go.
class FrameTrace {
public:
    enum class Direction { ToAdapter, FromAdapter };
    virtual ~FrameTrace() = default;
    virtual void frame(Direction direction, std::span<const uint8_t> bytes) = 0;
    // Whatever else happened on the line: a break, a new baud rate, a timeout.
    virtual void note(std::string_view text) = 0;
};

// Writes a trace file. Lines are written whole and flushed at once, from any thread.
class TraceWriter final : public FrameTrace {
public:
    explicit TraceWriter(LinkClock& clock = systemLinkClock());
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates (or empties) the file; false when it cannot be written.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }

    void frame(Direction direction, std::span<const uint8_t> bytes) override;
    void note(std::string_view text) override;
    // One library call, as "name arguments = result [section bytes...]".
    void call(std::string_view text);

private:
    void line(std::string_view kind, std::string_view rest);

    LinkClock& clock_;
    LinkClock::Clock::time_point start_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

// "0C 5E 4D": two upper-case hexadecimal digits a byte, blanks between.
std::string hexBytes(std::span<const uint8_t> bytes);

// One line of a trace as read back.
struct TraceLine {
    enum class Kind { ToAdapter, FromAdapter, Note, Call };
    double seconds = 0;
    Kind kind = Kind::Note;
    std::vector<uint8_t> bytes; // frames
    std::string text;           // notes and calls: the rest of the line
};

// Reads a trace; none when a line is not of the format (lineNumber then tells which).
std::optional<std::vector<TraceLine>> readTrace(std::istream& in, int* badLine = nullptr);

} // namespace kordan::link
