/*
 * Checks how the simulator's scenarios become devices: layOutDsd packs event blocks into an
 * 8192-byte memory image, and parseScenario and loadScenario turn JSON into devices whose clocks
 * count wall-clock seconds from the 2010 epoch. Faulty inputs either fail with a message naming
 * the problem or become deliberate fault devices. ReaderSim is then driven by its text commands
 * and by a ManualClock, to show that a swap leaves the reader empty for its pause.
 */
#include "sim/app/Scenario.h"

#include "devices/DeviceTime.h"
#include "link/Crc8.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "sim/TimeSource.h"
#include "sim/VirtualLine.h"
#include "sim/app/DsdImage.h"
#include "sim/app/ReaderSim.h"
#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

// Reads four bytes at the given offset as one little-endian 32-bit word, low byte first.
uint32_t word(const std::vector<uint8_t>& m, int at) {
    return uint32_t(m[size_t(at)]) | uint32_t(m[size_t(at + 1)]) << 8 |
           uint32_t(m[size_t(at + 2)]) << 16 | uint32_t(m[size_t(at + 3)]) << 24;
}

TEST(DsdImage, BlocksFollowOneAnotherFromTheDataArea) {
    // Two blocks: the first holds a touch event with its mark and a type-1 event, the second one
    // touch event.
    DsdLayout l = layOutDsd({{0x00A1F3, {{6, MarkTouch, 0x12345678}, {100, 1, 0}}},
                             {0x00A1F4, {{200, MarkTouch, 0x00003C5A}}}});
    ASSERT_TRUE(l.ok()) << l.error.toStdString();
    const auto& m = l.image;
    ASSERT_EQ(m.size(), 8192u);
    EXPECT_EQ(m[31], 2); // block count
    // entry 0: ERD 00A1F3, words 128..139 -> start field 64, end field 70
    EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 6),
              (std::vector<uint8_t>{0xF3, 0xA1, 0x00, 0x40, 0x60, 0x04}));
    // entry 1 starts where entry 0 ends: 140..147
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 6, m.begin() + 12),
              (std::vector<uint8_t>{0xF4, 0xA1, 0x00, 0x46, 0xA0, 0x04}));
    // Each table entry is the ERD, low byte first, then start and end packed as two 12-bit fields,
    // low field first: 40 60 04 is 0x046040, so start 0x040 = 64 and end 0x046 = 70, each a byte
    // offset halved (128 / 2, 140 / 2).
    EXPECT_EQ(word(m, 128), 0x36u); // 6 s, type 6
    EXPECT_EQ(word(m, 132), 0x12345678u);
    // The type-1 event takes one word: the seconds shifted left by three, with the type in the low
    // bits, 100 << 3 | 1.
    EXPECT_EQ(word(m, 136), 100u << 3 | 1);
    EXPECT_EQ(word(m, 140), 200u << 3 | 6);
    EXPECT_EQ(word(m, 144), 0x3C5Au);
    // Nothing is written after the last event, which ends at byte 148.
    EXPECT_EQ(word(m, 148), 0u);
}

TEST(DsdImage, RefusesWhatCannotBeStored) {
    EXPECT_FALSE(layOutDsd({{0, {{6, 1, 0}}}}).ok());        // empty ERD number
    EXPECT_FALSE(layOutDsd({{0x555555, {{6, 1, 0}}}}).ok()); // the other empty mark
    EXPECT_FALSE(layOutDsd({{1, {{0, 0, 0}}}}).ok());        // a zero word is skipped by readers
    // Seconds of 0x20000000 shifted left by three reach 2^32 and no longer fit the word.
    EXPECT_FALSE(layOutDsd({{1, {{0x20000000, 1, 0}}}}).ok());
    // Twenty-one blocks are more than layOutDsd accepts.
    std::vector<DsdBlock> many(21, DsdBlock{1, {{5, 1, 0}}});
    EXPECT_FALSE(layOutDsd(many).ok());
    // A touch event takes eight bytes: 1100 of them need 8800, more than the whole image, while
    // 1007 need 8056 and end at byte 8184, counting from the data area at 128.
    DsdBlock big{1, std::vector<DsdEvent>(1100, DsdEvent{5, MarkTouch, 1})};
    EXPECT_FALSE(layOutDsd({big}).ok());
    DsdBlock fits{1, std::vector<DsdEvent>(1007, DsdEvent{5, MarkTouch, 1})};
    EXPECT_TRUE(layOutDsd({fits}).ok());
}

// Now is the fixed moment that relative times are counted from; Epoch is the zero the device
// counters are checked against.
const QDateTime Now(QDate(2026, 12, 12), QTime(15, 0, 0));
const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));

TEST(Scenario, BuildsEachDeviceKind) {
    ManualClock clock;
    const QByteArray json = R"({
      "devices": [
        {"id": "gate", "type": "DS1990A", "serial": "00000000A1B2", "note": "проходная"},
        {"id": "clock", "type": "DS1994", "serial": "1", "clock": "-1h", "erds": ["00A1F3", "A1F4"]},
        {"id": "clock2", "type": "DS1904", "serial": "2", "clock": "2026-12-12 14:00:00",
         "unavailable": true},
        {"id": "dsd", "type": "DS1996", "serial": "3", "blocks": [
          {"erd": "00A1F3", "events": [{"time": "-6d 08:05:00", "mark": "0000A1B2"},
                     {"time": "0d 14:00", "type": 1}]}]}
      ]})";
    ScenarioResult r = parseScenario(json, ".", Now, &clock);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    auto& d = r.scenario.devices;
    ASSERT_EQ(d.size(), 4u);
    // ROM byte 0 is 0x01 for a DS1990A, and the serial follows low byte first, so A1B2 puts 0xB2
    // in byte 1.
    EXPECT_EQ(d[0].device->rom()[0], 0x01);
    EXPECT_EQ(d[0].device->rom()[1], 0xB2);
    EXPECT_EQ(d[0].note, QString::fromUtf8("проходная"));

    auto* c = dynamic_cast<DS1994*>(d[1].device.get());
    ASSERT_NE(c, nullptr);
    // A relative clock of -1h is one hour before Now, counted from Epoch.
    EXPECT_EQ(c->clockSeconds(), uint32_t(Epoch.secsTo(Now) - 3600));
    auto regs = c->registers();
    // Two ERDs are listed for this device, and the register holds 2.
    EXPECT_EQ(regs[0x12], 2);    // touches
    EXPECT_EQ(regs[0x16], 0xAA); // initialised
    // ERDs go four bytes apart in memory, low byte first; the four-digit A1F4 is read like 00A1F4.
    EXPECT_EQ(c->memory()[0], 0xF3);
    EXPECT_EQ(c->memory()[4], 0xF4);
    EXPECT_EQ(c->memory()[5], 0xA1);

    auto* c2 = dynamic_cast<DS1904*>(d[2].device.get());
    ASSERT_NE(c2, nullptr);
    // The absolute 14:00 on Now's date gives the same count, one hour back.
    EXPECT_EQ(c2->seconds(), uint32_t(Epoch.secsTo(Now) - 3600));
    // The unavailable flag sets bit 0x20 of the control byte.
    EXPECT_TRUE(c2->control() & 0x20);

    auto* dsd = dynamic_cast<MemoryDevice*>(d[3].device.get());
    ASSERT_NE(dsd, nullptr);
    // -6d 08:05:00 is six days before Now's date, at 08:05, so 6 December 2026.
    const uint32_t secs = uint32_t(Epoch.secsTo(QDateTime(QDate(2026, 12, 6), QTime(8, 5))));
    EXPECT_EQ(dsd->memory()[31], 1);
    // Only the low byte of the event word is checked: the seconds shifted by three, with type 6
    // for an event given a mark.
    EXPECT_EQ(dsd->memory()[128], uint8_t(secs << 3 | 6));
    const uint32_t today = uint32_t(Epoch.secsTo(QDateTime(Now.date(), QTime(14, 0))));
    // The first event took eight bytes with its mark, so the second starts at 136; 0d is Now's own
    // date.
    EXPECT_EQ(dsd->memory()[136], uint8_t(today << 3 | 1));
}

// In a zone with daylight saving a summer time is counted on the wall clock, as the program
// reads it back: the demo's clocks are off by their stated seconds, not by an hour more.
TEST(Scenario, ClockTimesAreWallClockSeconds) {
    ScopedTimeZone tz("Europe/Berlin");
    ManualClock clock;
    const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0, 0));
    // From 1 January 2010 to 1 July 2026 is 6025 days (16 years with four leap days make 5844,
    // plus 181), plus noon, with no summer-time hour taken off.
    const uint32_t wall = 6025u * 86400 + 12 * 3600;
    const QByteArray json = R"({"devices": [
        {"id": "a", "type": "DS1994", "serial": "1", "clock": "-95s"},
        {"id": "b", "type": "DS1904", "serial": "2", "clock": "now"}]})";
    ScenarioResult r = parseScenario(json, ".", summer, &clock);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // The -95s offset is taken off that wall-clock count.
    EXPECT_EQ(dynamic_cast<DS1994&>(*r.scenario.devices[0].device).clockSeconds(), wall - 95);
    EXPECT_EQ(dynamic_cast<DS1904&>(*r.scenario.devices[1].device).seconds(), wall);
    // Before the epoch the counter holds the negative count, so it reads back as that moment.
    EXPECT_EQ(deviceSeconds(Epoch, QDateTime(QDate(2009, 12, 31), QTime(0, 0))), uint32_t(-86400));

    // A round in the hour the spring change skips is an ordinary device time.
    const QByteArray night = R"({"devices": [{"id": "c", "type": "DS1904", "serial": "3",
        "clock": "2026-03-29 02:30:00"}]})";
    r = parseScenario(night, ".", summer, &clock);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // 29 March 2026 is day 5931 (5844 plus 87), and 02:30 is counted as it stands.
    EXPECT_EQ(dynamic_cast<DS1904&>(*r.scenario.devices[0].device).seconds(),
              5931u * 86400 + 2 * 3600 + 1800);
}

TEST(Scenario, MemoryImagesComeFromFilesBesideIt) {
    test::TempDir dir;
    dir.write("dsd.bin", QByteArray(8192, '\x11'));
    // A full 8192-byte image is accepted; a 100-byte file is refused, and the error states its
    // size.
    dir.write("short.bin", QByteArray(100, '\x11'));
    dir.write("ok.json",
              R"({"devices":[{"id":"d","type":"DS1996","serial":"5","memory":"dsd.bin"}]})");
    dir.write("bad.json",
              R"({"devices":[{"id":"d","type":"DS1996","serial":"5","memory":"short.bin"}]})");
    // The memory file name is resolved against the folder of the scenario file.
    ScenarioResult ok = loadScenario(dir.file("ok.json"), Now);
    ASSERT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    EXPECT_EQ(dynamic_cast<MemoryDevice*>(ok.scenario.devices[0].device.get())->memory()[8191],
              0x11);
    ScenarioResult bad = loadScenario(dir.file("bad.json"), Now);
    EXPECT_TRUE(bad.error.contains("100 bytes")) << bad.error.toStdString();
}

TEST(Scenario, ErrorsNameTheProblem) {
    struct Case {
        const char* json;
        const char* expect;
    };
    // Each input is paired with a fragment that the error text must contain.
    for (
        Case c :
        {Case{"{", "not a scenario"},
         Case{R"({"devices":[{"id":"a","type":"DS2401","serial":"1"}]})", "unknown device type"},
         Case{R"({"devices":[{"type":"DS1990A","serial":"1"}]})", "id"},
         Case{R"({"devices":[{"id":"a","type":"DS1990A","serial":"1"},
                                       {"id":"a","type":"DS1990A","serial":"2"}]})",
              "twice"},
         Case{R"({"devices":[{"id":"a","type":"DS1990A","serial":"xyz"}]})", "hexadecimal"},
         Case{R"({"devices":[{"id":"a","type":"DS1904","serial":"1","clock":"soon"}]})",
              "bad time"},
         Case{R"({"epoch":"31.02.2010","devices":[]})", "bad epoch"},
         Case{R"({"devices":[{"id":"a","type":"other","serial":"1"}]})", "family code"},
         Case{R"({"devices":[{"id":"a","type":"DS1990A","serial":"1","crc":"123"}]})", "CRC byte"},
         Case{R"({"devices":[{"id":"a","type":"DS1994","serial":"1","registers":"00 11"}]})",
              "registers must be 30 bytes"},
         Case{
             R"({"devices":[{"id":"a","type":"DS1904","serial":"1","clock":"1900-01-01 00:00:00"}]})",
             "too far from the epoch"},
         Case{R"({"devices":[{"id":"d","type":"DS1996","serial":"1","blocks":[{"erd":"1",
                "events":[{"time":"2009-12-31 23:00:00","type":1}]}]}]})",
              "before the epoch"}}) {
        ScenarioResult r = parseScenario(c.json, ".", Now);
        EXPECT_TRUE(r.error.contains(c.expect)) << c.json << " -> " << r.error.toStdString();
        // On any error no devices are returned, even the valid first device of the duplicate-id
        // case.
        EXPECT_TRUE(r.scenario.devices.empty());
    }
}

TEST(Scenario, FaultsAreDevicesAndOptionsOfTheirOwn) {
    ManualClock clock;
    const QByteArray json = R"({"devices": [
        {"id": "odd", "type": "other", "family": "10", "serial": "1"},
        {"id": "badcrc", "type": "DS1990A", "serial": "A1B2", "crc": "5A"},
        {"id": "alarm", "type": "DS1996", "serial": "3", "alarm": true},
        {"id": "wet", "type": "short"},
        {"id": "regs", "type": "DS1994", "serial": "4", "registers":
            "07 00 80 10 20 30 40 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17"},
        {"id": "ctrl", "type": "DS1904", "serial": "5", "control": "2C"},
        {"id": "before", "type": "DS1904", "serial": "6", "clock": "2009-12-31 23:00:00"}
      ]})";
    ScenarioResult r = parseScenario(json, ".", Now, &clock);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    auto& d = r.scenario.devices;
    ASSERT_EQ(d.size(), 7u);

    // Type other takes its family from the hex field: 10 gives 0x10.
    EXPECT_EQ(d[0].device->family(), 0x10);
    // Its ROM still carries a correct CRC over the first seven bytes, while the crc field
    // overrides byte 7 of the next device with a wrong one.
    EXPECT_EQ(link::crc8(std::span(d[0].device->rom()).first(7)), d[0].device->rom()[7]);
    EXPECT_EQ(d[1].device->rom()[7], 0x5A);
    EXPECT_NE(link::crc8(std::span(d[1].device->rom()).first(7)), 0x5A);

    // Puts the device on a fresh line, reads the reset and one slot, then takes it back into the
    // vector so that later checks still own it.
    auto resetWith = [](std::unique_ptr<VirtualDevice>& device) {
        VirtualLine line;
        VirtualDevice& on = line.put(std::move(device));
        const ResetResponse r = line.reset();
        const bool slot = line.touchBit(true);
        device = line.take(on);
        return std::pair{r, slot};
    };
    EXPECT_EQ(resetWith(d[2].device).first, ResetResponse::AlarmPresence);
    EXPECT_EQ(resetWith(d[0].device).first, ResetResponse::Presence);
    // On a shorted line, the read slot also comes back false.
    EXPECT_EQ(resetWith(d[3].device), std::pair(ResetResponse::Short, false));

    auto* regs = dynamic_cast<DS1994*>(d[4].device.get());
    ASSERT_NE(regs, nullptr);
    // The 30 bytes are stored as given: page[0x03] is the fourth byte, 0x10, and page[0x1D] is the
    // last, 0x17.
    const auto page = regs->registers();
    EXPECT_EQ(page[0x01], 0x00) << "oscillator off: the clock stands";
    EXPECT_EQ(page[0x03], 0x10);
    EXPECT_EQ(page[0x16], 0x10) << "not 0xAA: not initialised";
    EXPECT_EQ(page[0x1D], 0x17);

    auto* ctrl = dynamic_cast<DS1904*>(d[5].device.get());
    ASSERT_NE(ctrl, nullptr);
    // The control byte is set verbatim.
    EXPECT_EQ(ctrl->control(), 0x2C);

    // Before the epoch: the counter holds the negative count, and the program reads it back
    // as the time given.
    auto* before = dynamic_cast<DS1904*>(d[6].device.get());
    ASSERT_NE(before, nullptr);
    // One hour before the epoch wraps to 2^32 - 3600.
    EXPECT_EQ(before->seconds(), uint32_t(-3600));
    EXPECT_EQ(devices::deviceTime(Epoch, before->seconds()),
              devices::wallClock(QDate(2009, 12, 31), QTime(23, 0)));
}

TEST(ReaderSim, CommandsPlaceLiftListDump) {
    test::TempDir dir;
    ScenarioResult r = parseScenario(R"({"devices":[
        {"id":"gate","type":"DS1990A","serial":"A1B2"},
        {"id":"dsd","type":"DS1996","serial":"3","blocks":[{"erd":"1","events":[{"time":"-1d 10:00","mark":"A1B2"}]}]}]})",
                                     ".", Now);
    ASSERT_TRUE(r.error.isEmpty());
    ReaderSim reader(std::move(r.scenario));
    // A zero pause makes each place command take effect at once.
    reader.setSwapPause(std::chrono::milliseconds(0));
    ASSERT_TRUE(reader.start(dir.file("reader")).isEmpty());
    // start makes the given path a symbolic link.
    EXPECT_TRUE(QFileInfo(dir.file("reader")).isSymLink());

    EXPECT_EQ(reader.command("list"), "ok gate dsd");
    EXPECT_EQ(reader.command("place dsd"), "ok");
    // The placed device is marked with *.
    EXPECT_EQ(reader.command("list"), "ok gate dsd*");
    EXPECT_EQ(reader.command("place gate"), "ok"); // lifts the DSD first
    EXPECT_EQ(reader.placed(), "gate");
    EXPECT_EQ(reader.command("place nothing"), "error: no device \"nothing\"");
    // dump writes the device's whole 8192-byte memory, and byte 31 holds its one block.
    EXPECT_EQ(reader.command("dump dsd " + dir.file("dsd.bin")), "ok");
    EXPECT_EQ(dir.read("dsd.bin").size(), 8192);
    EXPECT_EQ(uint8_t(dir.read("dsd.bin")[31]), 1);
    EXPECT_EQ(reader.command("dump gate " + dir.file("g.bin")), "error: \"gate\" has no memory");
    EXPECT_EQ(reader.command("lift"), "ok");
    // After lift, no device is marked.
    EXPECT_EQ(reader.command("list"), "ok gate dsd");
    EXPECT_TRUE(reader.command("jump").startsWith("error: unknown command"));

    // A second simulator does not take over a file that is not its link.
    dir.write("plain", "x");
    // An empty scenario is enough to test start against a regular file.
    ReaderSim other(Scenario{});
    EXPECT_TRUE(other.start(dir.file("plain")).contains("not a link"));
}

// A swap leaves the reader empty for the pause without anything waiting: the new device is
// pending until its time has come on the simulator's clock.
TEST(ReaderSim, ASwapLeavesTheReaderEmptyForThePause) {
    ManualClock clock;
    ScenarioResult r = parseScenario(R"({"devices":[
        {"id":"gate","type":"DS1990A","serial":"A1B2"},
        {"id":"other","type":"DS1990A","serial":"A1B3"},
        {"id":"clock","type":"DS1904","serial":"2"}]})",
                                     ".", Now, &clock);
    ASSERT_TRUE(r.error.isEmpty());
    ReaderSim reader(std::move(r.scenario), clock);
    EXPECT_EQ(reader.command("place gate"), "ok");
    EXPECT_EQ(reader.placed(), "gate") << "nothing to take off: at once";
    // Nothing was placed before, so there is no pause left to wait.
    EXPECT_EQ(reader.untilSettled().count(), 0);

    EXPECT_EQ(reader.command("place clock"), "ok");
    // Placing over a device takes the old one off at once and keeps the new one pending; list
    // marks a pending device with +.
    EXPECT_EQ(reader.placed(), "");
    EXPECT_EQ(reader.pending(), "clock");
    EXPECT_EQ(reader.command("list"), "ok gate other clock+");
    // The default pause is 1200 ms, measured on the ManualClock.
    EXPECT_EQ(reader.untilSettled(), std::chrono::milliseconds(1200));
    clock.advanceSeconds(1.1);
    // After 1.1 s there are 100 ms left, so settle does not place the device yet.
    EXPECT_FALSE(reader.settle());
    EXPECT_EQ(reader.placed(), "");
    // The hand puts down another device instead: the same pause.
    EXPECT_EQ(reader.command("place other"), "ok");
    EXPECT_EQ(reader.pending(), "other");
    // The pending device changes but the deadline does not: there are still 100 ms to go.
    EXPECT_EQ(reader.untilSettled(), std::chrono::milliseconds(100));
    clock.advanceSeconds(0.1);
    EXPECT_TRUE(reader.settle());
    EXPECT_EQ(reader.placed(), "other");
    EXPECT_EQ(reader.pending(), "");
    EXPECT_EQ(reader.command("list"), "ok gate other* clock");

    // Lifting during a swap drops the pending device.
    reader.place("gate");
    EXPECT_EQ(reader.pending(), "gate");
    EXPECT_EQ(reader.command("lift"), "ok");
    clock.advanceSeconds(5);
    // Five seconds on, lift has dropped the pending gate, so settle has nothing to place.
    EXPECT_FALSE(reader.settle());
    EXPECT_EQ(reader.placed(), "");
    EXPECT_EQ(reader.command("list"), "ok gate other clock");
}

} // namespace
} // namespace kordan::sim
