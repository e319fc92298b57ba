// kordan-sim as a script drives it: the command protocol on standard input, the swap that
// answers when the new device lies on the reader, and the field trace of its adapter.
#include "link/SerialAdapter.h"
#include "link/Trace.h"
#include "support/TempDir.h"

#include <QProcess>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using namespace std::chrono_literals;
using Kind = link::TraceLine::Kind;

// Runs the simulator as a separate process with a 200 ms swap pause, drives it over standard input
// and a serial adapter session, then reads back the trace file it wrote.
TEST(SimulatorProgram, ASwapAnswersOnceTheDeviceLiesOnTheReaderAndTheTraceKeepsEveryFrame) {
    test::TempDir dir;
    dir.write("scenario.json", R"({"devices":[
        {"id":"gate","type":"DS1990A","serial":"A1B2"},
        {"id":"clock","type":"DS1904","serial":"2B3C4D","clock":"now"}]})");
    const QString link = dir.file("reader");
    QProcess sim;
    sim.start(KORDAN_SIM, {"--scenario", dir.file("scenario.json"), "--link", link, "--no-window",
                           "--swap-pause", "200", "--trace", dir.file("sim.trace")});
    // The first output line must come within 10 s; standard error is shown if it does not.
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    ASSERT_EQ(sim.readLine().trimmed(), "ready " + link.toUtf8());
    // Waits up to 10 s for each chunk of output and returns (nothing) on a timeout, so a silent
    // simulator fails the comparison instead of blocking.
    auto nextLine = [&] {
        while (!sim.canReadLine())
            if (!sim.waitForReadyRead(10000))
                return QByteArray("(nothing)");
        return sim.readLine().trimmed();
    };

    link::PortMap ports;
    // Port 1 of the map leads to the simulator's link.
    ports.setPath(1, link.toStdString());
    link::SerialAdapterOptions options;
    options.replyMargin = 250ms;
    options.detectBudget = 1000ms;
    link::SerialAdapter lib(ports, options);
    const int32_t h = lib.startSession(1);
    ASSERT_GT(h, 0);
    ASSERT_EQ(lib.setup(h), 1);

    // The lines after a swap wait for it: their answers come in order.
    sim.write("place gate\nplace clock\nlist\n");
    EXPECT_EQ(nextLine(), "ok");
    EXPECT_EQ(nextLine(), "ok");
    // The list answer already shows the clock placed, so it waited out the swap pause.
    EXPECT_EQ(nextLine(), "ok gate clock*");
    link::SearchState state;
    // The first search on the adapter finds the clock, ROM byte 0 of 0x24, not the gate.
    ASSERT_EQ(lib.first(h, state), 1);
    EXPECT_EQ(state.rom[0], 0x24) << "the clock lies on the reader";
    lib.endSession(h);
    sim.write("quit\n");
    // quit is answered with ok before the process exits with code 0.
    EXPECT_EQ(nextLine(), "ok");
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);

    std::ifstream in(dir.file("sim.trace").toStdString());
    const auto trace = link::readTrace(in);
    ASSERT_TRUE(trace);
    auto has = [&](Kind kind, std::vector<uint8_t> bytes) {
        return std::any_of(trace->begin(), trace->end(), [&](const link::TraceLine& l) {
            return l.kind == kind && l.bytes == bytes;
        });
    };
    // The driver's configuration probe and the adapter's answer to it.
    EXPECT_TRUE(has(Kind::ToAdapter, {0x17, 0x45, 0x5B, 0x0F, 0x91}));
    EXPECT_TRUE(has(Kind::FromAdapter, {0x16, 0x44, 0x5A, 0x00, 0x93}));
    std::vector<std::pair<std::string, double>> notes;
    for (const link::TraceLine& l : *trace)
        if (l.kind == Kind::Note)
            notes.emplace_back(l.text, l.seconds);
    // There are exactly three notes: the gate placed, the gate lifted by the swap, and the clock
    // placed.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].first, "placed gate");
    EXPECT_EQ(notes[1].first, "lifted gate");
    EXPECT_EQ(notes[2].first, "placed clock");
    // The gap between lifting and placing is at least the 200 ms given to --swap-pause.
    EXPECT_GE(notes[2].second - notes[1].second, 0.2) << "the reader stayed empty for the pause";
}

} // namespace
} // namespace kordan
