// The field trace's lines: what the writer puts down is what the reader reads back, with the
// time of the clock it runs on; lines of another shape are refused with their number.
#include "link/Trace.h"

#include "link/TracingLibrary.h"
#include "sim/DrivenClock.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kordan::test {
namespace {

using namespace std::chrono_literals;
using Kind = link::TraceLine::Kind;

// The writer opens five seconds into the clock, so the frame written 1.5 ms later reads back at
// 0.0015 s, and the reply two seconds after it at 2.0015 s. Eight lines come back: two frames, the
// break note and one text line for each of the five calls through the tracing wrapper.
TEST(Trace, WhatIsWrittenReadsBack) {
    TempDir dir;
    sim::DrivenClock clock;
    clock.advance(5s); // the trace counts from its opening
    link::TraceWriter trace(clock);
    ASSERT_TRUE(trace.open(dir.file("t.trace").toStdString()));
    sim::VirtualLine line;
    auto& dsd = line.emplace<sim::DS1996>(0x3CULL);
    dsd.memory()[0] = 0xE3;
    sim::VirtualBus bus(line);
    link::TracingLibrary traced(bus, trace);

    clock.advance(1500us);
    trace.frame(link::FrameTrace::Direction::ToAdapter, std::vector<uint8_t>{0xE1, 0x55});
    clock.advance(2s);
    trace.frame(link::FrameTrace::Direction::FromAdapter, std::vector<uint8_t>{0x0C});
    trace.note("break");
    const int32_t h = traced.startSession(3);
    link::SearchState state;
    traced.first(h, state);
    uint8_t frame[5] = {0xCC, 0xF0, 0x00, 0x00, 0xFF}; // Skip ROM, Read Memory at 0
    traced.touchReset(h);
    traced.block(h, frame, 5);
    traced.endSession(h);

    std::ifstream in(dir.file("t.trace").toStdString());
    const auto lines = link::readTrace(in);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 8u);
    EXPECT_DOUBLE_EQ((*lines)[0].seconds, 0.0015);
    EXPECT_EQ((*lines)[0].kind, Kind::ToAdapter);
    EXPECT_EQ((*lines)[0].bytes, (std::vector<uint8_t>{0xE1, 0x55}));
    EXPECT_DOUBLE_EQ((*lines)[1].seconds, 2.0015);
    EXPECT_EQ((*lines)[1].kind, Kind::FromAdapter);
    EXPECT_EQ((*lines)[2].text, "break");
    // Port 3 gets session handle 1, which each later call line carries after its name.
    EXPECT_EQ((*lines)[3].text, "startSession 3 = 1");
    EXPECT_EQ((*lines)[4].text, "first 1 = 1 rom " + link::hexBytes(dsd.rom()));
    EXPECT_EQ((*lines)[5].text, "touchReset 1 = 1");
    // The block line shows the frame going out and coming back. The four command bytes echo, and
    // the last 0xFF slot returns memory byte 0, set to 0xE3 above.
    EXPECT_EQ((*lines)[6].text, "block 1 5 = 5 out CC F0 00 00 FF in CC F0 00 00 E3");
    EXPECT_EQ((*lines)[7].text, "endSession 1");
}

TEST(Trace, LinesOfAnotherShapeAreRefused) {
    for (const auto& [text, bad] : {std::pair{"0.1 > E1 5\n", 1},
                                    {"# c\n0.1 < E1\nx > E1\n", 3},
                                    {"0.1 what\n", 1},
                                    {"0.1 > GG\n", 1}}) {
        std::istringstream in(text);
        // Starts at 0, so a refused line shows up as a changed number.
        int line = 0;
        EXPECT_FALSE(link::readTrace(in, &line)) << text;
        EXPECT_EQ(line, bad) << text;
    }
}

} // namespace
} // namespace kordan::test
