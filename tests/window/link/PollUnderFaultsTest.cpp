// The main window's poll on the serial driver, against the adapter model in the process on a
// driven clock. Whatever the adapter does in a tick (falls silent, sends garbage, is pulled
// out, at any byte), the tick holds the window for about 0.3 s at most, and the window shows
// the device again within two ticks once the adapter is back.
#include "link/InProcessAdapterFixture.h"
#include "link/SerialAdapter.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/DrivenClock.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualLine.h"
#include "sim/ds2480b/EmulatedAdapter.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using namespace std::chrono_literals;
using Micros = std::chrono::microseconds;

constexpr Micros TickBound = 300ms;
constexpr Micros Beat = 800ms; // the poll timer's interval

struct PollOnSerial : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    std::unique_ptr<WindowSet> windows;
    sim::VirtualLine line;
    sim::DrivenClock clock;
    sim::EmulatedAdapter emulated{line, clock};
    std::unique_ptr<link::SerialAdapter> lib;
    int64_t beatAt = 0;

    void SetUp() override {
        windows = std::make_unique<WindowSet>(state, prompt, dir.path());
        link::PortMap ports;
        ports.setPath(1, "emulated");
        lib = std::make_unique<link::SerialAdapter>(ports, test::inProcessOptions(emulated, clock));
        FMain->reader().setLibrary(lib.get());
        state.PortManual = true;
        state.PortIndex = 0;
    }

    // One tick on the timer's beat; returns how long it held the window.
    Micros tick() {
        clock.advanceTo(beatAt);
        const int64_t t0 = clock.nowMicros();
        beatAt = t0 + Beat.count();
        FMain->TmrTimer();
        return Micros(clock.nowMicros() - t0);
    }
    bool shown(int32_t kind) const {
        return state.DeviceKind == kind &&
               !test::widget<QLabel>(FMain, "LDevice")->text().isEmpty();
    }
    const sim::Ds2480bStats stats() const { return emulated.model().stats(); }
};

struct Device {
    const char* name;
    int32_t kind;
    std::function<void(sim::VirtualLine&, sim::TimeSource&)> put;
};

const Device Devices[] = {
    {"DS1996", DeviceDsd,
     [](sim::VirtualLine& l, sim::TimeSource&) {
         l.emplace<sim::DS1996>(0x3C4D5EULL).memory()[31] = 2; // two blocks: buttons on
     }},
    {"DS1994", DeviceClockMemory,
     [](sim::VirtualLine& l, sim::TimeSource& t) {
         l.emplace<sim::DS1994>(0x77ULL, t);
     }},
    {"DS1904", DeviceClock,
     [](sim::VirtualLine& l, sim::TimeSource& t) {
         l.emplace<sim::DS1904>(0x55ULL, t).setControl(sim::DS1904::Osc);
     }},
};

// A fault that starts at the n-th reply or host character counted from the tick's start.
struct Fault {
    const char* name;
    bool byHostBytes; // n counts the host's characters, else the adapter's replies
    std::function<void(PollOnSerial&, long n)> make;
};

const Fault Faults[] = {
    {"silent from reply n", false,
     [](PollOnSerial& t, long n) {
         t.emulated.model().silenceAfterReplies(n);
     }},
    {"reply n corrupted", false,
     [](PollOnSerial& t, long n) {
         t.emulated.model().corruptReply(n, 0x5A);
     }},
    {"reply cut short", false,
     [](PollOnSerial& t, long n) {
         t.emulated.model().truncateNextReply(n % 20);
     }},
    {"unplugged at character n", true,
     [](PollOnSerial& t, long n) {
         t.emulated.unplugAfterHostBytes(n);
     }},
};

// How the tick begins: the device shown since earlier ticks, the device just put on (the tick
// recognises it), or the link out of step since a failure (the tick detects the adapter).
enum class Start { Shown, Recognising, Redetecting };

TEST_F(PollOnSerial, NoTickHoldsTheWindowLongWhateverTheAdapterDoes) {
    auto prepare = [&](Start start) {
        if (start == Start::Recognising)
            state.DeviceKind = DeviceNone;
        if (start == Start::Redetecting) {
            emulated.model().corruptReply(0, 0xC0); // a reset reply without its top bits
            lib->touchReset(state.SessionHandle);
            emulated.model().clearFaults();
        }
    };
    for (const Device& device : Devices) {
        SCOPED_TRACE(device.name);
        // Taken off and another put on, as a hand does: a tick sees the empty reader between.
        line.takeAll();
        EXPECT_LE(tick(), TickBound);
        device.put(line, clock);
        for (int i = 0; i < 3 && !shown(device.kind); ++i)
            EXPECT_LE(tick(), TickBound);
        ASSERT_TRUE(shown(device.kind));

        for (const Start start : {Start::Shown, Start::Recognising, Start::Redetecting}) {
            SCOPED_TRACE(int(start));
            // The tick's size without faults, in characters both ways.
            prepare(start);
            const auto before = stats();
            EXPECT_LE(tick(), TickBound);
            const long replies = long(stats().bytesOut - before.bytesOut);
            const long hostBytes = long(stats().bytesIn - before.bytesIn);
            ASSERT_GT(replies, 20);

            for (const Fault& fault : Faults) {
                SCOPED_TRACE(fault.name);
                const long count = fault.byHostBytes ? hostBytes : replies;
                for (long n = 0; n <= count; ++n) {
                    prepare(start);
                    fault.make(*this, n);
                    EXPECT_LE(tick(), TickBound) << "n = " << n;
                    emulated.model().clearFaults();
                    emulated.plugIn();
                    // The next tick detects the adapter again; the one after is plain.
                    for (int i = 0; i < 2; ++i)
                        EXPECT_LE(tick(), TickBound) << "n = " << n << ", after the fault";
                    ASSERT_TRUE(shown(device.kind))
                        << "n = " << n << ": "
                        << test::widget<QLabel>(FMain, "LPortStatus")->text().toStdString();
                }
            }
        }
    }
}

} // namespace
} // namespace kordan
