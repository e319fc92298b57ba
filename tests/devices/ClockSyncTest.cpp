/*
 * Checks how a synchronisation turns the PC's wall-clock time into a device count and what it
 * leaves on simulated DS1994 and DS1904 devices. synchronisationCount, clockImage and
 * registerImage are tested as plain functions; the Sync fixture then runs synchroniseClock on a
 * virtual bus whose CallRecorder counts block exchanges, with a scratch store, a recording log and
 * a recording progress bar. The context's now callback counts its calls and notes how many blocks
 * had passed, which shows when the PC clock is read. Failures come from blank pages, from lifting
 * the device after a set number of blocks, from a closed store or from numbers the store refuses.
 */
#include "devices/ClockSync.h"

#include "devices/DeviceTime.h"
#include "sim/CallRecorder.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/VirtualBus.h"
#include "support/RecordingLog.h"
#include "support/RecordingProgress.h"
#include "support/ScopedTimeZone.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace kordan::devices {
namespace {

using sim::LibraryCall;
using test::RecordingLog;
using Image = std::array<uint8_t, 30>;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Count zero: the device counts seconds from this local wall-clock time.
const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));
const QDateTime Summer(QDate(2026, 7, 1), QTime(12, 0, 0));
// Noon 6025 days after the epoch: 6025 × 86400 + 43200 = 520603200 seconds.
const uint32_t SummerCount = 6025u * 86400 + 12 * 3600;

// The register image as the other devices of the system expect it, written out by hand.
Image expectedImage(uint32_t count, int n, bool reset) {
    // Aggregate initialisation zeroes every byte not named. Bytes 3 to 6 hold the count
    // little-endian, 0x12 and 0x13 the counter low byte first, 0x16 is 0xAA and 0x17 is 0x02 with
    // reset, else 0x01.
    Image i{0x38,
            0xD0,
            0x00,
            uint8_t(count),
            uint8_t(count >> 8),
            uint8_t(count >> 16),
            uint8_t(count >> 24)};
    i[0x12] = uint8_t(n);
    i[0x13] = uint8_t(n >> 8);
    i[0x16] = 0xAA;
    i[0x17] = reset ? 0x02 : 0x01;
    return i;
}

// The count is local wall-clock time minus the epoch, so the same wall time gives the same count
// in every zone and summer time adds no hour. Before the epoch the distance is written without
// sign: one day before gives 86400, one second before gives 1.
TEST(SynchronisationCount, WallClockSecondsWithoutSign) {
    const struct {
        QDateTime now;
        uint32_t count;
    } cases[] = {
        {Epoch, 0},
        {QDateTime(QDate(2010, 1, 1), QTime(0, 0, 6, 900)), 6}, // whole seconds only
        {Summer, SummerCount},                                  // no daylight-saving hour
        {QDateTime(QDate(2026, 12, 12), QTime(15, 0)), 6189u * 86400 + 15 * 3600},
        {QDateTime(QDate(2009, 12, 31), QTime(0, 0)), 86400}, // a PC clock before the epoch
        {QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)), 1},
        // Fractions are dropped before the epoch as after it: 86400.5 s give 86400.
        {QDateTime(QDate(2009, 12, 30), QTime(23, 59, 59, 500)), 86400},
        {QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59, 500)), 0},
    };
    // Each case is run in three zones to show the result does not depend on the offset from UTC.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.now.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(synchronisationCount(Epoch, c.now), c.count);
        }
    }
}

// Both passes of the hour the autumn change repeats read 02:30 on the wall clock, and the
// device reads its count back as 02:30.
TEST(SynchronisationCount, TheRepeatedAutumnHourIsWallClockTime) {
    // In this zone the autumn change turns 03:00 back to 02:00, so 02:30 happens twice.
    ScopedTimeZone tz("Europe/Berlin");
    // 00:30 and 01:30 UTC are 02:30 summer time and 02:30 winter time.
    const QDateTime first = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toLocalTime();
    const QDateTime second = QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC).toLocalTime();
    ASSERT_EQ(first.time(), QTime(2, 30));
    ASSERT_EQ(second.time(), QTime(2, 30));
    ASSERT_EQ(first.secsTo(second), 3600);
    // 6141 days plus 2 hours 30 minutes: one count for both passes.
    const uint32_t count = 6141u * 86400 + 2 * 3600 + 1800;
    EXPECT_EQ(synchronisationCount(Epoch, first), count);
    EXPECT_EQ(synchronisationCount(Epoch, second), count);
    // deviceTime turns the count back into the same wall-clock reading.
    EXPECT_EQ(deviceTime(Epoch, count).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
              QStringLiteral("25.10.2026 02:30:00"));
}

TEST(SynchronisationImages, ClockAndRegisterBytes) {
    // First byte 0x0C, or 0x1C when the flag is set, then the count little-endian: 0x12345678
    // gives 78 56 34 12.
    EXPECT_EQ(clockImage(0x12345678, false),
              (std::array<uint8_t, 5>{0x0C, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(clockImage(0xFEDCBA98, true), (std::array<uint8_t, 5>{0x1C, 0x98, 0xBA, 0xDC, 0xFE}));
    EXPECT_EQ(registerImage(0x12345678, 0x0102, true), expectedImage(0x12345678, 0x0102, true));
    EXPECT_EQ(registerImage(7, 0, false), expectedImage(7, 0, false));
}

// Each test places its own device on the line; scratch is a pointer so a case can start over with
// an empty store.
struct Sync : ::testing::Test {
    sim::ManualClock clock{5'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    sim::CallRecorder calls{bus};
    int32_t session = bus.startSession(1);
    RecordingLog log;
    test::RecordingProgress progress;
    std::unique_ptr<test::ScratchStore> scratch = std::make_unique<test::ScratchStore>();
    // nowCalls and blocksAtNow record how often, and after how many block exchanges, the PC time
    // was taken.
    int nowCalls = 0;
    int blocksAtNow = -1;

    Device device(const sim::VirtualDevice& d) { return {calls, session, d.rom()}; }
    // Over the scratch store (none when !storeOpen); the PC clock shows at.
    store::OperationContext context(bool storeOpen = true, QDateTime at = Summer) {
        // The scratch store's context with Epoch as the start of the count.
        store::OperationContext c = scratch->context(log, progress, {}, Epoch);
        // A null database stands for a store that is not open.
        if (!storeOpen)
            c.store.db = nullptr;
        c.now = [this, at] {
            ++nowCalls;
            blocksAtNow = calls.count(LibraryCall::Block);
            return at;
        };
        return c;
    }
    sim::DS1994& clockWithMemory(int n) {
        auto& d = line.emplace<sim::DS1994>(0x1A2B3C, clock);
        // The device clock starts at 1000 seconds, so a register page that is never written leaves
        // 1000.
        d.setClock(1000);
        // Slot k gets k + 1 in its low byte, so the numbers 000001 onward are distinct and
        // non-zero; at most 128 four-byte slots fit in 512 bytes.
        for (int k = 0; k < std::min(n, 128); ++k)
            d.memory()[size_t(4 * k)] = uint8_t(k + 1);
        auto regs = d.registers();
        // The counter goes to 0x12 and 0x13 low byte first, with 0xAA at 0x16 and 0x01 at 0x17, as
        // expectedImage builds it without reset.
        regs[0x12] = uint8_t(n);
        regs[0x13] = uint8_t(n >> 8);
        regs[0x16] = 0xAA;
        regs[0x17] = 0x01;
        d.setRegisters(regs);
        return d;
    }
    ClockSyncRequest request(int n, bool find, bool clear, bool reset) {
        ClockSyncRequest rq;
        rq.withMemory = true;
        rq.touchCount = n;
        rq.autoFindErd = find;
        rq.autoClear = clear;
        rq.resetErd = reset;
        return rq;
    }
    // After the blocks-th block exchange the device is taken off the line, so every later exchange
    // fails.
    void liftAfterBlocks(int blocks) {
        calls.afterCall = [this, blocks](const sim::CallRecorder::Record& r) {
            if (r.call == LibraryCall::Block && calls.count(LibraryCall::Block) == blocks)
                line.liftAfterBytes(0);
        };
    }
};

// Every option combination the tab offers, and what the device holds afterwards.
TEST_F(Sync, ClockWithMemoryOptionsAndTheRegisterImage) {
    // Summer noon is an ordinary hour in this zone, so the wall clock gives SummerCount.
    ScopedTimeZone tz("Europe/Berlin");
    const QString done = u("Выполнено");
    const struct {
        const char* name;
        int n;
        bool find, clear, reset, store;
        QStringList refused; // the numbers the store refuses
        QStringList lines;   // the lines between the title and the register step
        int counter;         // in the image
        bool memoryCleared;
        // One step per page the search reads, 17 for the clearing's 16 pages and counter, and 1
        // for the register page; for n = 20 the search reads 3 pages, giving 21.
        int maximum;
        bool clean = true; // no step failed: the run ends "successfully"
    } cases[] = {
        {"nothing remembered",
         0,
         true,
         true,
         false,
         true,
         {},
         {u("Поиск новых ПРС : В памяти СинхроЧасов нет данных"),
          u("Очистка памяти СинхроЧасов : В памяти СинхроЧасов нет данных")},
         0,
         false,
         1}, // the register page
        {"search and clearing",
         20,
         true,
         true,
         false,
         true,
         {},
         {u("Поиск новых ПРС : Найдено 20, добавлено 20, ошибок 0"),
          u("Очистка памяти СинхроЧасов : Выполнено")},
         0,
         true,
         3 + 17 + 1}, // pages read, writes of the clearing, the register page
        {"options off",
         20,
         false,
         false,
         true,
         true,
         {},
         {u("Поиск новых ПРС : Опция не выбрана"),
          u("Очистка памяти СинхроЧасов : Опция не выбрана")},
         20,
         false,
         1},
        {"clearing only",
         300,
         false,
         true,
         true,
         true,
         {},
         {u("Поиск новых ПРС : Опция не выбрана"), u("Очистка памяти СинхроЧасов : Выполнено")},
         0,
         true,
         17 + 1},
        {"search only",
         130,
         true,
         false,
         false,
         true,
         {},
         {u("Поиск новых ПРС : Найдено 128, добавлено 128, ошибок 0"),
          u("Очистка памяти СинхроЧасов : Опция не выбрана")},
         130,
         false,
         16 + 1},
        // The numbers could not be stored: the memory that holds them is kept.
        {"store closed",
         20,
         true,
         true,
         false,
         false,
         {},
         {u("Поиск новых ПРС : Ошибка доступа к БД"),
          u("Очистка памяти СинхроЧасов : Не выполнена: найденные ПРС не сохранены в хранилище")},
         20,
         false,
         1, // no clearing: its pages are not counted
         false},
        {"numbers not stored",
         20,
         true,
         true,
         true,
         true,
         {u("000001"), u("000002")},
         {u("Поиск новых ПРС : Найдено 20, добавлено 18, ошибок 2"),
          u("Ошибка хранилища данных: refused"),
          u("Очистка памяти СинхроЧасов : Не выполнена: найденные ПРС не сохранены в хранилище")},
         20,
         false,
         3 + 1, // the clearing's writes taken off when it is not made
         false},
        // Nothing to search, yet the store asked for is not open: the clock is still set.
        {"store closed, nothing remembered",
         0,
         true,
         true,
         false,
         false,
         {},
         {u("Поиск новых ПРС : Ошибка доступа к БД"),
          u("Очистка памяти СинхроЧасов : В памяти СинхроЧасов нет данных")},
         0,
         false,
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new device, log, progress bar and empty store.
        line.takeAll();
        auto& d = clockWithMemory(c.n);
        log = {};
        progress = {};
        scratch = std::make_unique<test::ScratchStore>();
        if (!c.refused.isEmpty())
            scratch->refuseErds(c.refused);
        nowCalls = 0;
        store::OperationContext ctx = context(c.store);
        const ClockSyncResult r =
            synchroniseClock(device(d), ctx, request(c.n, c.find, c.clear, c.reset));
        EXPECT_EQ(r.ok, c.clean);
        // The clock is written in every case here, even where a search step failed without
        // stopping the run.
        EXPECT_TRUE(r.clockWritten);
        EXPECT_EQ(r.cleared, c.memoryCleared);
        EXPECT_EQ(r.touchCount, c.counter);
        // The final line follows the steps: a failed step is not a success.
        const QStringList expected = QStringList{u("Синхронизация даты/времени")} + c.lines +
                                     QStringList{u("Запись регистров хронометража : Выполнено"),
                                                 c.clean ? u("Операция успешно завершена")
                                                         : u("Операция завершена с ошибкой")};
        EXPECT_EQ(log.texts(), expected);
        const size_t last = log.lines.size() - 1;
        EXPECT_TRUE(log.lines[0][0].bold);
        EXPECT_TRUE(log.lines[last][0].bold);
        EXPECT_EQ(log.lines[last - 1][1], (RecordingLog::Piece{done, false, LogColour::Blue}));
        // The numbers found are in the register unless the store refused them.
        const int registered = c.find && c.store ? std::min(c.n, 128) - int(c.refused.size()) : 0;
        EXPECT_EQ(scratch->erds.size(), registered);
        // The counter in the image is 0 after clearing or with nothing remembered, otherwise the n
        // it had.
        EXPECT_EQ(d.registers(), expectedImage(SummerCount, c.counter, c.reset));
        EXPECT_EQ(deviceTime(Epoch, d.clockSeconds()), wallClock(Summer.date(), Summer.time()));
        EXPECT_EQ(d.oscillatorRunning(), true);
        if (c.n > 0) {
            // Slot 0 held 1, so a zero there shows the memory was cleared.
            EXPECT_EQ(d.memory()[0] == 0, c.memoryCleared);
        }
        EXPECT_EQ(progress.caption, u("Синхронизация даты/времени"));
        EXPECT_EQ(progress.maximum, c.maximum);
        EXPECT_EQ(progress.position, c.maximum) << "the bar ends full";
        EXPECT_EQ(progress.stepsAtAdvance.back(), u("Запись регистров хронометража"));
        EXPECT_FALSE(progress.shown);
        // The PC clock is read exactly once per run.
        EXPECT_EQ(nowCalls, 1);
    }
}

// The count is the time when the register page is written, not when the click came.
TEST_F(Sync, CountTakenAfterSearchAndClearing) {
    auto& d = clockWithMemory(100);
    store::OperationContext ctx = context();
    const ClockSyncResult r = synchroniseClock(device(d), ctx, request(100, true, true, false));
    ASSERT_TRUE(r.ok);
    // n = 100 reaches slot 100 on page 12, so 13 pages are read; two blocks each gives 26, and 17
    // clearing writes at three blocks each give 51.
    const int searchBlocks = 2 * 13; // 13 pages, each read twice
    const int clearBlocks = 3 * 17;  // 16 pages and the counter
    // The time is taken after all 77 exchanges of search and clearing, just before the register
    // page is written.
    EXPECT_EQ(blocksAtNow, searchBlocks + clearBlocks);
    EXPECT_EQ(r.count, SummerCount);
    // Pages read, writes of the clearing and the register step: the bar's maximum.
    EXPECT_EQ(progress.position, 13 + 17 + 1);
    EXPECT_EQ(progress.maximum, 13 + 17 + 1);
}

TEST_F(Sync, PcClockBeforeTheEpochWritesTheDistance) {
    auto& d = clockWithMemory(0);
    const QDateTime dayBefore(QDate(2009, 12, 31), QTime(0, 0));
    store::OperationContext ctx = context(true, dayBefore);
    ASSERT_TRUE(synchroniseClock(device(d), ctx, request(0, true, true, false)).ok);
    // One day before the epoch writes 86400, the distance without sign.
    EXPECT_EQ(d.clockSeconds(), 86400u);
}

TEST_F(Sync, FailuresStopTheRunWithTheirLines) {
    const QString interrupted = u("Операция прервана");
    const QString title = u("Синхронизация даты/времени");

    // The search cannot read the memory: nothing is cleared or written.
    {
        auto& d = clockWithMemory(20);
        const Image before = d.registers();
        // Page 2 is the last of the three pages the search reads for n = 20, so the read fails and
        // the run stops before the PC time is even asked for.
        line.setBlankPage(2, true);
        store::OperationContext ctx = context();
        const ClockSyncResult r = synchroniseClock(device(d), ctx, request(20, true, true, true));
        line.setBlankPage(2, false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(log.texts(),
                  (QStringList{title, u("Поиск новых ПРС : Ошибка чтения памяти СинхроЧасов"),
                               interrupted}));
        EXPECT_EQ(log.lines[1][1].colour, LogColour::Red);
        EXPECT_EQ(d.registers(), before);
        EXPECT_EQ(d.memory()[0], 1);
        EXPECT_TRUE(scratch->erds.empty());
        EXPECT_EQ(nowCalls, 0);
        EXPECT_EQ(r.touchCount, 20);
        EXPECT_FALSE(progress.shown);
    }
    // The clearing fails at page 4 (the device is lifted): no register write.
    for (int blocks : {3 * 4, 3 * 16}) {
        SCOPED_TRACE(blocks);
        line.takeAll();
        auto& d = clockWithMemory(20);
        const Image before = d.registers();
        log = {};
        calls.clear();
        liftAfterBlocks(blocks);
        store::OperationContext ctx = context();
        const ClockSyncResult r = synchroniseClock(device(d), ctx, request(20, false, true, false));
        line.putBack();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cleared);
        EXPECT_EQ(r.touchCount, 20);
        EXPECT_EQ(log.texts(),
                  (QStringList{title, u("Поиск новых ПРС : Опция не выбрана"),
                               u("Очистка памяти СинхроЧасов : Ошибка"), interrupted}));
        EXPECT_EQ(log.lines[2][1].colour, LogColour::Red);
        EXPECT_EQ(d.registers(), before);
        EXPECT_EQ(nowCalls, 0);
    }
    // The register page is not written after a good clearing.
    {
        line.takeAll();
        auto& d = clockWithMemory(20);
        log = {};
        calls.clear();
        // 51 blocks let the clearing finish, counter included, and lift the device before the
        // register page, so the clock keeps its 1000 seconds.
        liftAfterBlocks(3 * 17);
        store::OperationContext ctx = context();
        const ClockSyncResult r = synchroniseClock(device(d), ctx, request(20, false, true, false));
        line.putBack();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cleared);
        EXPECT_EQ(r.touchCount, 0); // the device's counter was cleared
        EXPECT_FALSE(r.clockWritten);
        EXPECT_EQ(log.texts(),
                  (QStringList{title, u("Поиск новых ПРС : Опция не выбрана"),
                               u("Очистка памяти СинхроЧасов : Выполнено"),
                               u("Запись регистров хронометража : Ошибка"), interrupted}));
        EXPECT_EQ(log.lines[3][1].colour, LogColour::Red);
        EXPECT_EQ(d.clockSeconds(), 1000u);
        EXPECT_EQ(d.registers()[0x12], 0);
    }
}

TEST_F(Sync, ClockWithoutMemory) {
    ScopedTimeZone tz("Europe/Berlin");
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        line.takeAll();
        auto& d = line.emplace<sim::DS1904>(0x2B3C4D, clock);
        // The 0x20 bit set here is gone after the write; reset adds 0x10, giving 0x1C.
        d.setControl(0x0C | 0x20); // marked unavailable before
        d.setSeconds(5);
        log = {};
        ClockSyncRequest rq = request(7, true, true, reset);
        rq.withMemory = false;
        store::OperationContext ctx = context();
        const ClockSyncResult r = synchroniseClock(device(d), ctx, rq);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(d.control(), reset ? 0x1C : 0x0C);
        // The clock-only device holds just the seconds count and the control byte; no wait window
        // opens and the request's touch count comes back as given.
        EXPECT_EQ(d.seconds(), SummerCount);
        EXPECT_EQ(deviceTime(Epoch, d.seconds()), wallClock(Summer.date(), Summer.time()));
        EXPECT_EQ(log.texts(), (QStringList{u("Синхронизация даты/времени"),
                                            u("Запись регистра хронометража : Выполнено"),
                                            u("Операция успешно завершена")}));
        EXPECT_EQ(log.lines[1][1].colour, LogColour::Blue);
        EXPECT_EQ(progress.starts, 0); // no wait window
        EXPECT_EQ(r.touchCount, 7);
    }

    // Lifted before the write.
    line.takeAll();
    auto& d = line.emplace<sim::DS1904>(0x2B3C4D, clock);
    d.setControl(0x0C);
    // Lifted before any byte, so the single write fails and the run ends with an error.
    line.liftAfterBytes(0);
    log = {};
    ClockSyncRequest rq = request(0, false, false, false);
    rq.withMemory = false;
    store::OperationContext ctx = context();
    EXPECT_FALSE(synchroniseClock(device(d), ctx, rq).ok);
    EXPECT_EQ(log.texts(), (QStringList{u("Синхронизация даты/времени"),
                                        u("Запись регистра хронометража : Ошибка"),
                                        u("Операция завершена с ошибкой")}));
    EXPECT_EQ(log.lines[1][1].colour, LogColour::Red);
}

} // namespace
} // namespace kordan::devices
