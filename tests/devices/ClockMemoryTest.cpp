#include "devices/ClockMemory.h"

#include "devices/DeviceMemory.h"
#include "sim/CallRecorder.h"
#include "sim/DS1994.h"
#include "sim/VirtualBus.h"
#include "support/RecordingLog.h"
#include "support/RecordingProgress.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kordan::devices {
namespace {

using sim::LibraryCall;
using test::RecordingLog;
using Piece = RecordingLog::Piece;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A SynchroClock with memory on a virtual reader, and a store whose ERD register takes the
// numbers found.
struct ClockMemory : ::testing::Test {
    sim::ManualClock clock{5'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    sim::CallRecorder calls{bus};
    int32_t session = bus.startSession(1);
    sim::DS1994& dev = line.emplace<sim::DS1994>(0x1A2B3C, clock);
    RecordingLog log;
    test::RecordingProgress progress;
    test::ScratchStore scratch;
    store::OperationContext ctx = scratch.context(log, progress);

    Device device() { return {calls, session, dev.rom()}; }
    // The ERD numbers in the order they were stored.
    QStringList stored() {
        QStringList out;
        store::Statement s(*scratch.db, "SELECT num_erd FROM erd ORDER BY rowid;");
        while (s.step() == SQLITE_ROW)
            out << s.text(0);
        return out;
    }
    void slot(int k, uint32_t number, uint8_t fourth = 0) {
        auto m = dev.memory();
        m[size_t(4 * k)] = uint8_t(number);
        m[size_t(4 * k + 1)] = uint8_t(number >> 8);
        m[size_t(4 * k + 2)] = uint8_t(number >> 16);
        m[size_t(4 * k + 3)] = fourth;
    }
    void setCounter(int n) {
        auto regs = dev.registers();
        regs[0x12] = uint8_t(n);
        regs[0x13] = uint8_t(n >> 8);
        regs[0x16] = 0xAA;
        regs[0x17] = 0x02;
        dev.setRegisters(regs);
    }
    // Takes the device off the reader once `blocks` block exchanges have been made.
    void liftAfterBlocks(int blocks) {
        if (blocks == 0)
            line.liftAfterBytes(0);
        calls.afterCall = [this, blocks](const sim::CallRecorder::Record& r) {
            if (r.call == LibraryCall::Block && calls.count(LibraryCall::Block) == blocks)
                line.liftAfterBytes(0);
        };
    }
};

// The pages the search reads: exactly those up to the page of the next free slot. A blank
// page (all 0xFF, which cannot be read) just after them does not disturb the search; a blank
// last page makes it fail.
TEST_F(ClockMemory, PagesReadForTheTouchCounter) {
    const struct {
        int n, pages;
    } cases[] = {{1, 1},    {7, 1},    {8, 2},    {15, 2},   {16, 3},   {119, 15},
                 {120, 16}, {127, 16}, {128, 16}, {129, 16}, {600, 16}, {65535, 16}};
    for (int p = 0; p < 16; ++p)
        slot(8 * p, 0x100 + uint32_t(p)); // one number on every page
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(recordPagesToRead(c.n), c.pages);
        for (int blank : {c.pages, c.pages - 1}) {
            if (blank >= 16)
                continue;
            line.setBlankPage(blank, true);
            log.lines = {{{"Поиск : "}}};
            progress = {};
            const QStringList before = stored();
            progress.start({}, {}, c.pages);
            const ErdSearchResult r = findErdNumbers(device(), ctx, c.n);
            line.setBlankPage(blank, false);
            const bool lastPageBlank = blank == c.pages - 1;
            EXPECT_EQ(r.read, !lastPageBlank) << "blank page " << blank;
            EXPECT_EQ(progress.position, c.pages) << "one step per page tried";
            if (!lastPageBlank) {
                EXPECT_EQ(r.pagesRead, c.pages);
                EXPECT_EQ(r.counts.found, c.pages); // the page's number of each page read
                EXPECT_GE(scratch.erds.find(
                              QString("%1").arg(0x100 + c.pages - 1, 6, 16, QChar('0')).toUpper()),
                          0);
            } else {
                EXPECT_EQ(stored(), before) << "nothing is added after a failed read";
            }
        }
    }
}

TEST_F(ClockMemory, DistinctNumbersInTheOrderFound) {
    slot(0, 0x00A1F3);
    slot(1, 0x00A1F4);
    slot(2, 0x00A1F3);       // met twice
    slot(3, 0x000000, 0x5C); // empty slot, whatever its fourth byte says
    slot(4, 0xFFFFFF);
    slot(6, 0x00B001, 0x01);
    slot(8, 0x123456); // second page
    slot(9, 0x00A1F4);
    ASSERT_TRUE(scratch.erds.insert(*scratch.db, u("00A1F4")).ok()); // known already
    log.title(u("Поиск новых ПРС"));
    log.line(u("Поиск : "));

    progress.start({}, {}, recordPagesToRead(9));
    const ErdSearchResult r = findErdNumbers(device(), ctx, 9);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(stored(), (QStringList{"00A1F4", "00A1F3", "FFFFFF", "00B001", "123456"}));
    EXPECT_EQ(r.counts.found, 5);
    EXPECT_EQ(r.counts.added, 4);
    EXPECT_EQ(r.counts.errors, 0);
    EXPECT_EQ(log.lines[1], (RecordingLog::Line{
                                {u("Поиск : ")},
                                {u("Найдено 5, добавлено 4, ошибок 0"), false, LogColour::Blue}}));
}

// The outcome goes to the line that was last when the search began, red when a number
// could not be stored.
TEST_F(ClockMemory, OutcomeOnTheLineOfTheStepInRedWithErrors) {
    slot(0, 0x00A1F3);
    slot(1, 0x00A1F5);
    scratch.refuseErds({u("00A1F5")});
    log.title("title");
    log.line(u("Поиск новых ПРС : "));
    progress.start({}, {}, recordPagesToRead(2));
    const ErdSearchResult r = findErdNumbers(device(), ctx, 2);
    EXPECT_TRUE(r.read);
    ASSERT_EQ(log.lineCount(), 3);
    EXPECT_EQ(log.lines[1].back(),
              (Piece{u("Найдено 2, добавлено 1, ошибок 1"), false, LogColour::Red}));
    EXPECT_EQ(log.texts()[2], u("Ошибка хранилища данных: refused"));
    EXPECT_EQ(stored(), QStringList{u("00A1F3")});
    EXPECT_TRUE(log.misplaced.isEmpty());
}

TEST_F(ClockMemory, SearchCommand) {
    setCounter(3);
    slot(0, 0x00A1F3);
    slot(1, 0x00A1F4);
    slot(2, 0x00A1F5);
    EXPECT_TRUE(findErdCommand(device(), ctx, 3));
    EXPECT_EQ(log.texts(),
              (QStringList{u("Поиск новых ПРС"), u("Поиск : Найдено 3, добавлено 3, ошибок 0"),
                           u("Операция успешно завершена")}));
    EXPECT_TRUE(log.lines[0][0].bold);
    EXPECT_FALSE(log.lines[1][0].bold);
    EXPECT_TRUE(log.lines[2][0].bold);
    EXPECT_EQ(progress.caption, u("Поиск новых ПРС"));
    EXPECT_EQ(progress.steps, QStringList{u("Поиск новых Приборов регистрации событий")});
    EXPECT_EQ(progress.maximum, 1); // one step per page read: the bar fills
    EXPECT_EQ(progress.position, 1);
    EXPECT_FALSE(progress.shown);

    // A memory that cannot be read.
    log = {};
    progress = {};
    line.setBlankPage(0, true);
    EXPECT_FALSE(findErdCommand(device(), ctx, 40));
    EXPECT_EQ(log.texts(),
              (QStringList{u("Поиск новых ПРС"), u("Поиск : Ошибка чтения памяти СинхроЧасов"),
                           u("Операция завершена с ошибкой")}));
    EXPECT_EQ(log.lines[1][1].colour, LogColour::Red);
    EXPECT_EQ(progress.maximum, 6); // the pages up to the next free slot
    EXPECT_EQ(progress.position, 1);

    // Without an open store the device is not read at all.
    log = {};
    progress = {};
    calls.clear();
    store::OperationContext closed = ctx;
    closed.store.db = nullptr;
    EXPECT_FALSE(findErdCommand(device(), closed, 3));
    EXPECT_EQ(log.texts(), (QStringList{u("Поиск новых ПРС"), u("Поиск : Ошибка доступа к БД"),
                                        u("Операция завершена с ошибкой")}));
    EXPECT_EQ(log.lines[1][1].colour, LogColour::Red);
    EXPECT_EQ(calls.count(LibraryCall::Block), 0);
}

TEST_F(ClockMemory, ClearingZeroesTheRecordsAndTheCounterOnly) {
    for (auto& b : dev.memory())
        b = 0x5A;
    setCounter(128);
    clock.advanceSeconds(100);
    const uint32_t before = dev.clockSeconds();

    EXPECT_TRUE(clearCommand(device(), ctx, 128));
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(dev.memory()[i], 0) << "address " << i;
    const auto regs = dev.registers();
    EXPECT_EQ(regs[0x12], 0);
    EXPECT_EQ(regs[0x13], 0);
    EXPECT_EQ(regs[0x16], 0xAA); // the marker stays
    EXPECT_EQ(regs[0x17], 0x02); // the reset request stays
    EXPECT_EQ(dev.clockSeconds(), before);
    EXPECT_EQ(progress.position, 17); // 16 pages and the counter
    EXPECT_EQ(progress.maximum, 17);
    EXPECT_EQ(progress.caption, u("Очистка памяти"));
    EXPECT_EQ(progress.steps, QStringList{u("Очистка памяти СинхроЧасов")});
    EXPECT_EQ(log.texts(),
              (QStringList{u("Очистка памяти СинхроЧасов"), u("Очистка памяти : Выполнено"),
                           u("Операция успешно завершена")}));
    EXPECT_EQ(log.lines[1][1].colour, LogColour::Blue);
}

// Lifted at page k: the pages before it are clear, the rest and the counter are not.
TEST_F(ClockMemory, ClearingThatFailsAtAPageLeavesTheRestAndTheCounter) {
    for (int k : {0, 5, 15, 16}) {
        SCOPED_TRACE(k);
        line.putBack();
        line.liftAfterBytes(-1);
        for (auto& b : dev.memory())
            b = 0x5A;
        setCounter(70);
        calls.clear();
        liftAfterBlocks(3 * k); // each page written costs three exchanges
        log = {};
        progress = {};
        EXPECT_FALSE(clearCommand(device(), ctx, 70));
        for (int p = 0; p < 16; ++p)
            EXPECT_EQ(dev.page(p)[31], p < k ? 0 : 0x5A) << "page " << p;
        EXPECT_EQ(dev.registers()[0x12], 70);
        EXPECT_EQ(progress.position, k + 1);
        EXPECT_EQ(log.texts(),
                  (QStringList{u("Очистка памяти СинхроЧасов"), u("Очистка памяти : Ошибка"),
                               u("Операция завершена с ошибкой")}));
        EXPECT_EQ(log.lines[1][1].colour, LogColour::Red);
    }
}

TEST_F(ClockMemory, ClearingWithoutRecordsLeavesTheDeviceAlone) {
    EXPECT_TRUE(clearCommand(device(), ctx, 0));
    EXPECT_EQ(calls.records().size(), 0u);
    EXPECT_EQ(progress.starts, 0);
    EXPECT_EQ(log.texts(), (QStringList{u("Очистка памяти СинхроЧасов"),
                                        u("Очистка памяти : В памяти СинхроЧасов нет данных"),
                                        u("Операция успешно завершена")}));
    EXPECT_EQ(log.lines[1][1].colour, LogColour::Default);
}

} // namespace
} // namespace kordan::devices
