/*
 * Checks pollTick, the work of one timer tick: it takes the reader through session, setup, reset,
 * search and ROM read, recognises the device by family and CRC, reads its clock or memory, and
 * returns a PollView of what the window should change. FakeReader answers each PollSteps call from
 * plain fields, so a case sets only what it needs, and it records status errors and searches. The
 * Poll fixture keeps one ProgramState across ticks, so a test can see what one tick leaves for the
 * next. A PollView optional left without a value means the window keeps what it shows.
 */
#include "poll/PresencePoll.h"

#include "link/Crc8.h"
#include "link/Rom.h"
#include "store/Database.h"
#include "store/NumberText.h"
#include "store/Register.h"
#include "store/StoreOpen.h"
#include "support/ScopedTimeZone.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace kordan::poll {

using link::crc8;
using link::romText;
using link::SearchState;
using store::markNumber;
namespace {

// Family goes in byte 0, the six serial bytes in 1 to 6, and the CRC-8 of those seven bytes in
// byte 7. With goodCrc false the CRC is XORed with 0x5A, so it can never match, and the poll must
// refuse the ROM.
std::array<uint8_t, 8> romOf(uint8_t family, std::array<uint8_t, 6> serial, bool goodCrc = true) {
    std::array<uint8_t, 8> rom{family};
    std::copy(serial.begin(), serial.end(), rom.begin() + 1);
    rom[7] = crc8(std::span<const uint8_t>(rom.data(), 7));
    if (!goodCrc)
        rom[7] ^= 0x5A;
    return rom;
}

// A reader with at most one device, answering the poll's steps from plain data.
struct FakeReader : PollSteps {
    // Each flag is the answer to one step. All start true, so a fresh reader reaches a recognised
    // device on the first tick.
    bool session = true, setupOk = true, present = true, readOk = true;
    // 1 means found. A negative value is an error code, which the poll reports on the status line
    // with group 4.
    int16_t searchResult = 1;
    int16_t romResult = 1;
    std::array<uint8_t, 8> rom{};
    std::array<uint8_t, 30> registers{}; // DS1994 0x200..0x21D
    std::array<uint8_t, 5> clock1904{};  // control byte, seconds
    uint8_t blockCount = 0;              // DS1996 page 0 byte 31
    std::array<uint8_t, 32> page0{};     // the rest of DS1996 page 0
    // The register of marks, over a store in memory.
    std::shared_ptr<store::Database> db = [] {
        // A store held in memory and given its schema at once, so the register of marks can be
        // written and looked up without any file.
        auto d = store::Database::open(":memory:", store::Database::Access::ReadWriteCreate).db;
        store::createSchema(*d);
        return d;
    }();
    store::Register register_{store::RegisterKind::Marks};
    // A fixed PC time, so the PC clock text the poll shows is known, as 12 декабря 2026 15:00:00.
    QDateTime clockNow = QDateTime(QDate(2026, 12, 12), QTime(15, 0, 0));
    std::vector<std::pair<int, int>> errors;
    int searches = 0;

    bool doSession() override { return session; }
    bool doSetup() override { return setupOk; }
    bool doReset() override { return present; }
    // Records each (group, code) pair, so a test can check both what was reported and how often.
    void showErrorStatus(int g, int16_t n) override { errors.push_back({g, n}); }
    int16_t firstDevice(SearchState&) override {
        ++searches;
        return searchResult;
    }
    // Widens each ROM byte into the int16 slots that the poll's interface uses.
    int16_t readRom(SearchState&, std::array<int16_t, 8>& out) override {
        for (int i = 0; i < 8; ++i)
            out[size_t(i)] = rom[size_t(i)];
        return romResult;
    }
    // The 30 register bytes go in from offset 12 of the 42-byte frame, where the poll takes
    // register data from. Whether the read succeeds is decided by readOk alone.
    bool readTimeKeepingReg(std::array<uint8_t, 42>& f) override {
        std::copy(registers.begin(), registers.end(), f.begin() + 12);
        return readOk;
    }
    // The same five bytes go at offsets 10 and 15, so the two readings the frame holds always
    // agree.
    bool readDS1904Clock(std::array<uint8_t, 20>& f) override {
        std::copy(clock1904.begin(), clock1904.end(), f.begin() + 10);
        std::copy(clock1904.begin(), clock1904.end(), f.begin() + 15);
        return readOk;
    }
    // Page 0 goes in from offset 12, so page byte 31, the block count, lands at 12 + 31 = 43, the
    // frame's last byte.
    bool readPage(uint8_t, uint8_t, std::array<uint8_t, 44>& f) override {
        std::copy(page0.begin(), page0.end(), f.begin() + 12);
        f[43] = blockCount;
        return readOk;
    }
    const store::Register* marks() override { return &register_; }
    QDateTime now() override { return clockNow; }
};

struct Poll : ::testing::Test {
    // A Russian locale and a 2010-01-01 epoch make clock texts fixed. For example, a counter of
    // 86461 seconds reads as 02 января 2010 00:01:01.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        state.ClockEpoch = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    }
    // mainStore true stands for the main store, where marks may be added. False stands for the
    // other store, open read-only.
    PollView tick(bool mainStore = true) { return pollTick(state, mainStore, reader); }
    ProgramState state;
    FakeReader reader;
};

// romText reads the 64-bit value with ROM byte 0 in the lowest bits, so it is built by shifting in
// from byte 7 down. The text is CRC, then the serial with its high byte first, then the family: xx
// 000000003C5A 01.
TEST(PollTexts, RomAndMarkNumber) {
    auto rom = romOf(0x01, {0x5A, 0x3C, 0, 0, 0, 0});
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | rom[size_t(i)];
    const QString crc = QString("%1").arg(rom[7], 2, 16, QChar('0')).toUpper();
    EXPECT_EQ(romText(v), crc + " 000000003C5A 01");
    EXPECT_EQ(markNumber(v), "00003C5A");
    // An unknown family such as 0x10 gives kind 0, and 0x24 gives kind 4.
    EXPECT_EQ(kindOfFamily(0x10), 0);
    EXPECT_EQ(kindOfFamily(0x24), 4);
}

// For each family: the kind number it should give, the device and chip names shown, and which of
// the two panels should come up.
struct KindCase {
    uint8_t family;
    int32_t kind;
    const char* device;
    const char* chip;
    bool clockPanel, dsdPanel;
};

// The clock tab is Russian on a machine of any locale.
TEST(PollTexts, ClockDateIsRussianWhateverTheLocale) {
    for (const QLocale& machine : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                   QLocale(QLocale::German, QLocale::Germany)}) {
        // The default locale is switched to each machine's, yet the date must still come out with
        // Russian month names.
        QLocale::setDefault(machine);
        EXPECT_EQ(clockDisplay(QDateTime(QDate(2026, 12, 13), QTime(4, 37, 37))),
                  QString::fromUtf8("13 декабря 2026 04:37:37"))
            << machine.name().toStdString();
        EXPECT_EQ(clockDisplay(QDateTime(QDate(2010, 5, 2), QTime(0, 1, 1))),
                  QString::fromUtf8("02 мая 2010 00:01:01"));
    }
    // Puts the Russian default back, so later tests start as the fixture's SetUp expects.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

TEST_F(Poll, EachKindIsRecognisedWithItsTexts) {
    for (KindCase c : {KindCase{0x01, 1, "Электронная метка", "DS1990A", false, false},
                       KindCase{0x04, 2, "Синхрочасы с памятью", "DS1994", true, false},
                       KindCase{0x0C, 3, "Устройство сбора данных (УСД)", "DS1996", false, true},
                       KindCase{0x24, 4, "Синхрочасы", "DS1904", true, false}}) {
        // A fresh state for each case, with the fixture's epoch, so a kind or ROM left by one case
        // cannot change the next.
        ProgramState fresh;
        fresh.ClockEpoch = state.ClockEpoch;
        reader.rom = romOf(c.family, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
        // Control byte 0x0C, with bit 5 clear, lets the DS1904 case read its clock. Cases of other
        // families ignore it.
        reader.clock1904 = {0x0C, 1, 0, 0, 0};
        PollView v = pollTick(fresh, true, reader);
        EXPECT_EQ(fresh.DeviceKind, c.kind);
        EXPECT_EQ(v.device, QString::fromUtf8(c.device));
        // The status text has two spaces before the chip name, then the ROM text in brackets.
        const QString expected = QString::fromUtf8("Подключено устройство  ") + c.chip + " [" +
                                 romText(fresh.DeviceRom) + "]";
        EXPECT_EQ(v.portStatus, expected);
        EXPECT_EQ(v.panelClock, c.clockPanel);
        EXPECT_EQ(v.panelDsd, c.dsdPanel);
        EXPECT_EQ(fresh.DeviceBuffer[0], c.family);
        EXPECT_EQ(fresh.DeviceBuffer[7], reader.rom[7]);
        EXPECT_TRUE(fresh.DevicePresent);
    }
}

// Neither a bad CRC nor an unknown family changes anything. The view's fields stay empty, no error
// is reported, and the search runs again on the next tick.
TEST_F(Poll, WrongCrcAndUnknownFamilyAreIgnoredSilently) {
    reader.rom = romOf(0x04, {1, 2, 3, 4, 5, 6}, false);
    PollView v = tick();
    EXPECT_EQ(state.DeviceKind, 0);
    EXPECT_FALSE(v.device.has_value());
    EXPECT_FALSE(v.portStatus.has_value());
    EXPECT_TRUE(reader.errors.empty());

    reader.rom = romOf(0x10, {1, 2, 3, 4, 5, 6});
    v = tick();
    EXPECT_EQ(state.DeviceKind, 0);
    EXPECT_FALSE(v.device.has_value());
    EXPECT_FALSE(v.portStatus.has_value());
    EXPECT_EQ(reader.searches, 2); // each tick tries again
}

// Both a search error and a ROM-read error are reported with group 4 and the code as returned. A
// failed search also clears both logs and hides the clock panel.
TEST_F(Poll, SearchAndRomErrorsGoToTheStatusLine) {
    reader.searchResult = -7;
    PollView v = tick();
    EXPECT_EQ(reader.errors, (std::vector<std::pair<int, int>>{{4, -7}}));
    EXPECT_EQ(v.panelClock, false);
    EXPECT_TRUE(v.clearClockLog && v.clearDsdLog);

    reader.searchResult = 1;
    reader.romResult = -2;
    reader.errors.clear();
    tick();
    EXPECT_EQ(reader.errors, (std::vector<std::pair<int, int>>{{4, -2}}));
    EXPECT_EQ(state.DeviceKind, 0);
}

// When the reset finds nobody, the kind falls to 0 and the panels hide. DeviceRom and DeviceBuffer
// keep the last device's values.
TEST_F(Poll, EmptyReaderClearsAndKeepsTheLastRom) {
    reader.rom = romOf(0x0C, {9, 8, 7, 6, 5, 4});
    reader.blockCount = 3;
    tick();
    ASSERT_EQ(state.DeviceKind, 3);
    const uint64_t rom = state.DeviceRom;

    reader.present = false;
    PollView v = tick();
    EXPECT_EQ(state.DeviceKind, 0);
    EXPECT_FALSE(state.DevicePresent);
    EXPECT_TRUE(v.clearClockLog && v.clearDsdLog);
    EXPECT_EQ(v.panelClock, false);
    EXPECT_EQ(v.panelDsd, false);
    EXPECT_EQ(v.device, QString());
    EXPECT_EQ(v.addMark, false);
    EXPECT_EQ(state.DeviceRom, rom);
    EXPECT_EQ(state.DeviceBuffer[0], 0x0C);
}

// The state moves forward one step per success. A failed session leaves SessionOpen false. The
// next tick opens the session but, with setup failing, leaves AdapterReady false. The third tick
// gets through to a kind-1 mark.
TEST_F(Poll, LinkStatesGoForwardOnlyAsStepsSucceed) {
    reader.session = false;
    PollView v = tick();
    EXPECT_FALSE(state.SessionOpen);
    EXPECT_FALSE(v.clearClockLog ||
                 v.clearDsdLog); // nothing shown: the failing step wrote the status line

    reader.session = true;
    reader.setupOk = false;
    tick();
    EXPECT_TRUE(state.SessionOpen);
    EXPECT_FALSE(state.AdapterReady);

    reader.setupOk = true;
    reader.rom = romOf(0x01, {1, 0, 0, 0, 0, 0});
    tick();
    EXPECT_TRUE(state.AdapterReady);
    EXPECT_EQ(state.DeviceKind, 1);
}

TEST_F(Poll, MarkButtonsFollowTheRegister) {
    reader.rom = romOf(0x01, {0x5A, 0x3C, 0, 0, 0, 0});
    PollView v = tick(true);
    EXPECT_EQ(v.addMark, true);
    EXPECT_EQ(v.goToMark, false);

    // The shown mark number 00003C5A finds this lower-case entry, so the lookup in the register
    // does not depend on case.
    ASSERT_TRUE(reader.register_.insert(*reader.db, "00003c5a").ok()); // stored in lower case
    v = tick(true);
    EXPECT_EQ(v.addMark, false);
    EXPECT_EQ(v.goToMark, true);

    v = tick(false); // the other store is open read-only
    EXPECT_EQ(v.addMark, false);
    EXPECT_EQ(v.goToMark, false);
}

// Marker is the register byte at offset 22. touches is the touch counter. findERD and clear1994
// are the button states the poll should give.
struct ClockCase {
    const char* name;
    uint8_t marker;
    uint16_t touches;
    bool mainStore;
    bool findERD, clear1994;
};

TEST_F(Poll, ClockWithMemoryShowsCounterTimeAndButtons) {
    reader.rom = romOf(0x04, {1, 2, 3, 4, 5, 6});
    // In these cases findERD needs the 0xAA marker, some touches and the main store. clear1994
    // follows only whether there are touches.
    for (ClockCase c : {ClockCase{"ready", 0xAA, 17, true, true, true},
                        ClockCase{"no marker", 0x00, 17, true, false, true},
                        ClockCase{"no touches", 0xAA, 0, true, false, false},
                        ClockCase{"other store", 0xAA, 300, false, false, true}}) {
        reader.registers = {};
        // seconds counter at offsets 3-6: one day and 61 seconds after the epoch
        const uint32_t secs = 86400 + 61;
        // Little-endian: 86461 is 0x151BD, so offsets 3 to 6 hold BD 51 01 00.
        for (int i = 0; i < 4; ++i)
            reader.registers[size_t(3 + i)] = uint8_t(secs >> (8 * i));
        // The counter is stored low byte first. The poll keeps it high byte first in DeviceBuffer
        // 43 and 44, so 300 (0x012C) becomes 01 at 43 and 2C at 44.
        reader.registers[18] = uint8_t(c.touches);
        reader.registers[19] = uint8_t(c.touches >> 8);
        reader.registers[22] = c.marker;
        PollView v = tick(c.mainStore);
        EXPECT_EQ(v.findERD, c.findERD) << c.name;
        EXPECT_EQ(v.clear1994, c.clear1994) << c.name;
        EXPECT_EQ(v.startClock, true) << c.name;
        EXPECT_EQ(v.autoFindERD, true) << c.name;
        EXPECT_EQ(v.touchCount, QString::number(c.touches)) << c.name;
        EXPECT_EQ(v.memoryFill, c.touches) << c.name;
        EXPECT_EQ(state.DeviceBuffer[43] * 256 + state.DeviceBuffer[44], c.touches) << c.name;
        EXPECT_EQ(state.DeviceClockTime.date(), QDate(2010, 1, 2)) << c.name;
        EXPECT_EQ(state.DeviceClockTime.time(), QTime(0, 1, 1)) << c.name;
        EXPECT_EQ(v.clockText, QString::fromUtf8("02 января 2010 00:01:01")) << c.name;
        EXPECT_EQ(v.pcText, QString::fromUtf8("12 декабря 2026 15:00:00")) << c.name;
        EXPECT_EQ(v.drawClock, state.DeviceClockTime) << c.name;
        EXPECT_TRUE(v.resizeForm) << c.name;
    }
}

// A failed register read keeps kind 2 but turns the clock buttons off and empties the clock text.
// The touch count and the drawn clock stay as shown.
TEST_F(Poll, FailedClockReadDisablesEverything) {
    reader.rom = romOf(0x04, {1, 2, 3, 4, 5, 6});
    reader.readOk = false;
    PollView v = tick();
    EXPECT_EQ(state.DeviceKind, 2);
    EXPECT_EQ(v.startClock, false);
    EXPECT_EQ(v.findERD, false);
    EXPECT_EQ(v.resetERD, false);
    EXPECT_EQ(v.clockText, QString());
    EXPECT_FALSE(v.touchCount.has_value()); // the counter keeps what it showed
    EXPECT_FALSE(v.drawClock.has_value());
}

TEST_F(Poll, ClockWithoutMemory) {
    reader.rom = romOf(0x24, {1, 2, 3, 4, 5, 6});
    // After the control byte the counter follows low byte first: 0x0E10 is 3600 seconds, one hour
    // after the epoch.
    reader.clock1904 = {0x0C, 0x10, 0x0E, 0, 0}; // 3600 seconds
    PollView v = tick();
    EXPECT_EQ(v.clockText, QString::fromUtf8("01 января 2010 01:00:00"));
    EXPECT_EQ(v.touchCount, QString("---"));
    EXPECT_EQ(v.memoryFill, 0);
    EXPECT_EQ(v.startClock, true);
    EXPECT_EQ(v.resetERD, true);
    EXPECT_EQ(v.autoFindERD, false);
    EXPECT_EQ(v.clear1994, false);
    // The DS1904 control byte is kept in DeviceBuffer at offset 38.
    EXPECT_EQ(state.DeviceBuffer[38], 0x0C);

    reader.clock1904 = {0x2C, 0x10, 0x0E, 0, 0}; // bit 5: unavailable
    v = tick();
    EXPECT_EQ(v.clockText, QString::fromUtf8("Недоступно"));
    EXPECT_TRUE(state.DeviceClockTime.isNull());
    ASSERT_TRUE(v.drawClock.has_value());
    EXPECT_TRUE(v.drawClock->isNull());
}

// A SynchroClock keeps no summer time: in the night of a change its time is shown and drawn
// as the wall clock it counts, in the skipped hour and in the repeated one.
TEST_F(Poll, ClockTimeInTheHoursOfTheSummerTimeChanges) {
    // In Berlin time, 5931 days after the epoch is 29 March 2026, when 02:00 to 03:00 is skipped.
    // 6141 days is 25 October 2026, when that hour repeats. Both times must come out unchanged.
    ScopedTimeZone tz("Europe/Berlin");
    reader.rom = romOf(0x24, {1, 2, 3, 4, 5, 6});
    const struct {
        uint32_t seconds;
        const char* text;
        QTime time;
    } cases[] = {
        {5931u * 86400 + 2 * 3600 + 30 * 60 + 15, "29 марта 2026 02:30:15", QTime(2, 30, 15)},
        {6141u * 86400 + 2 * 3600 + 40 * 60, "25 октября 2026 02:40:00", QTime(2, 40)},
    };
    for (const auto& c : cases) {
        // The counter's four bytes go in low byte first, after the readable control byte 0x0C.
        reader.clock1904 = {0x0C, uint8_t(c.seconds), uint8_t(c.seconds >> 8),
                            uint8_t(c.seconds >> 16), uint8_t(c.seconds >> 24)};
        const PollView v = tick();
        EXPECT_EQ(v.clockText, QString::fromUtf8(c.text));
        ASSERT_TRUE(v.drawClock.has_value());
        EXPECT_EQ(v.drawClock->time(), c.time);
    }
}

TEST_F(Poll, DsdButtonsFollowTheBlockCount) {
    reader.rom = romOf(0x0C, {1, 2, 3, 4, 5, 6});
    struct Case {
        uint8_t blocks;
        bool mainStore, readOk, enabled;
    };
    // In these cases the buttons, and the clearing, are offered only with a nonzero block count,
    // the main store and a successful page read.
    for (Case c : {Case{5, true, true, true}, Case{0, true, true, false},
                   Case{5, false, true, false}, Case{5, true, false, false}}) {
        reader.blockCount = c.blocks;
        reader.readOk = c.readOk;
        const PollView v = tick(c.mainStore);
        EXPECT_EQ(v.dsdButtons, c.enabled) << int(c.blocks) << c.mainStore;
        EXPECT_EQ(v.dsdClear, c.enabled) << int(c.blocks) << c.mainStore;
    }
}

// A clearing cut short left block count 0 with entries in the table: only the clearing is
// offered, to finish it, whichever store is open. A cleared DSD offers nothing.
TEST_F(Poll, AnUnfinishedClearingOffersTheClearingOnly) {
    reader.rom = romOf(0x0C, {1, 2, 3, 4, 5, 6});
    reader.blockCount = 0;
    reader.page0 = {0xF3, 0xA1, 0x00, 0x40, 0x40, 0x04}; // entry 0: ERD 00A1F3, 128 to 136
    for (bool mainStore : {true, false}) {
        const PollView v = tick(mainStore);
        EXPECT_EQ(v.dsdButtons, false);
        EXPECT_EQ(v.dsdClear, true);
    }
    reader.page0 = {0x33}; // cleared
    EXPECT_EQ(tick().dsdClear, false);
    // A failed page read offers no clearing, even with the unfinished entry back in the table.
    reader.readOk = false;
    reader.page0 = {0xF3, 0xA1, 0x00, 0x40, 0x40, 0x04};
    EXPECT_EQ(tick().dsdClear, false);
}

// A log that reports a failure keeps its panel in view, buttons off, whatever else the reader
// holds; the other panel and log follow the reader as ever.
TEST_F(Poll, HeldLogsKeepTheirPanelsWithTheirButtonsOff) {
    // Three blocks, so a DSD on the reader has data and its buttons can come on.
    reader.blockCount = 3;
    struct Case {
        const char* name;
        bool present;
        uint8_t family;
        HeldLogs held;
    };
    for (const Case& c : {Case{"empty reader, dsd log", false, 0, {false, true}},
                          Case{"empty reader, clock log", false, 0, {true, false}},
                          Case{"clock on the reader, dsd log", true, 0x24, {false, true}},
                          Case{"dsd on the reader, clock log", true, 0x0C, {true, false}},
                          Case{"mark on the reader, both logs", true, 0x01, {true, true}}}) {
        SCOPED_TRACE(c.name);
        // The state is shared across cases, so the kind is reset to make each tick detect anew.
        state.DeviceKind = 0;
        reader.present = c.present;
        reader.rom = romOf(c.family, {1, 2, 3, 4, 5, 6});
        // HeldLogs is given as {clock, dsd}: each says that log reports a failure and holds its
        // panel.
        const PollView v = pollTick(state, true, reader, c.held);
        const bool dsdHere = c.present && c.family == 0x0C;
        const bool clockHere = c.present && c.family == 0x24;
        // A log is cleared only when the reader is empty and that log is not held.
        EXPECT_EQ(v.clearDsdLog, !c.held.dsd && !c.present);
        EXPECT_EQ(v.clearClockLog, !c.held.clock && !c.present);
        // A held log whose device is not on the reader leaves its panel without a value, so it
        // stays in view, and turns its buttons off. Otherwise the panel follows the device.
        if (c.held.dsd && !dsdHere) {
            EXPECT_FALSE(v.panelDsd.has_value()); // stays as it is: in view
            EXPECT_EQ(v.dsdButtons, false);
        } else {
            EXPECT_EQ(v.panelDsd, dsdHere);
        }
        if (c.held.clock && !clockHere) {
            EXPECT_FALSE(v.panelClock.has_value());
            EXPECT_EQ(v.startClock, false);
            EXPECT_EQ(v.findERD, false);
            EXPECT_EQ(v.clear1994, false);
        } else {
            EXPECT_EQ(v.panelClock, clockHere);
        }
        if (dsdHere) {
            EXPECT_EQ(v.dsdButtons, true);
        }
        if (clockHere) {
            EXPECT_EQ(v.startClock, true);
        }
    }
}

} // namespace
} // namespace kordan::poll
