#include "DsdFixture.h"
#include "dsd/DsdClear.h"
#include "dsd/DsdSearch.h"

#include <gtest/gtest.h>

namespace kordan::dsd {
namespace {

using namespace kordan::test;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Search : ::testing::Test {
    DsdStore store;
    RecordingLog log;
    RecordingProgress progress;
    DsdImage img;
    ImageMemory memory{img};

    SearchResult erds() {
        log.clear();
        store::OperationContext c =
            operationContext(store.db.get(), store.erds, store.marks, log, progress);
        return findErds(memory, c);
    }
    SearchResult marks() {
        log.clear();
        store::OperationContext c =
            operationContext(store.db.get(), store.erds, store.marks, log, progress);
        return findMarks(memory, c);
    }
};

TEST_F(Search, ErdLimitCountsDistinctNumbersAndIgnoresDescriptors) {
    img.setCount(2);
    img.entry(0, 0x00A1F3, 0);
    img.entry(1, 0x00A1F3, 0x123456);
    img.entry(2, 0x555555, 0);
    img.entry(3, 0x00B200, 0);
    img.entry(4, 0x00C300, 0);
    const SearchResult r = erds();
    EXPECT_EQ(r.found, 2);
    EXPECT_GE(store.erds.find("00B200"), 0);
    EXPECT_LT(store.erds.find("00C300"), 0);
    EXPECT_EQ(log.texts(),
              QStringList({u("Поиск новых ПРС"), u("Поиск : Найдено 2, добавлено 2, ошибок 0"),
                           u("Операция успешно завершена")}));
    EXPECT_EQ(progress.caption, u("Поиск новых ПРС"));
    EXPECT_EQ(progress.steps.first(), u("Поиск новых Приборов регистрации событий"));

    // Already registered: found, not added.
    EXPECT_EQ(erds().added, 0);
    EXPECT_EQ(log.texts()[1], u("Поиск : Найдено 2, добавлено 0, ошибок 0"));
    EXPECT_EQ(img.m[0], 0xF3); // the DSD is not changed
}

TEST_F(Search, MarksFollowMarkTouchesUpToTheLastEntrysEnd) {
    img.setCount(3);
    img.block(0, 0x000001, 128, 144);
    img.block(1, 0x000002, 144, 160);
    img.block(2, 0x000003, 160, 168);
    img.block(4, 0x000004, 168, 200);              // a stale entry beyond N decides the scan end
    img.words(128, {ev(10, 6), 0, 0, 0x00000AAA}); // zero words between touch and mark
    img.words(160, {ev(20, 6), 0x00000BB6});       // a mark word whose low bits are 6
    // The last touch below E takes its mark from beyond E on the same page; a touch word at
    // or beyond E is not looked at.
    img.words(196, {ev(30, 6), 0x00000CCC, ev(40, 6), 0x00000DDD});
    const SearchResult r = marks();
    EXPECT_TRUE(r.readOk);
    QStringList found;
    for (int i = 0; i < store.marks.size(); ++i)
        found << store.marks.at(i).number;
    EXPECT_EQ(found, QStringList({"00000AAA", "00000BB6", "00000CCC"}));
    EXPECT_EQ(log.texts()[0], u("Поиск новых Электронных меток"));
    EXPECT_EQ(progress.caption, u("Поиск новых меток"));
}

TEST_F(Search, AnUnreadablePageAddsNothing) {
    img.setCount(6);
    img.entry(0, 0x00A1F3, 0);
    img.entry(5, 0x00B200, 0);
    for (int page : {0, 1}) {
        memory.failReads = {page};
        const SearchResult r = erds();
        EXPECT_FALSE(r.readOk);
        EXPECT_EQ(log.texts(),
                  QStringList({u("Поиск новых ПРС"), u("Поиск : Ошибка чтения памяти УСД")}));
        EXPECT_EQ(log.valueColour(1), LogColour::Red);
        EXPECT_TRUE(store.erds.empty());
    }
    img.entry(5, 0, 0);
    img.block(0, 0x00A1F3, 128, 140);
    img.words(128, {ev(10, 6), 0x00000AAA});
    memory.failReads = {4};
    EXPECT_FALSE(marks().readOk);
    EXPECT_TRUE(store.marks.empty());
}

// A count of 21: both searches look at entries 0 to 19 only, so nothing comes of the data
// words that would read as entry 20, and both end with an error.
TEST_F(Search, ACountThatTheTableCannotHoldEndsWithAnError) {
    img = overfullTable();
    const QStringList fault{u("Число блоков данных больше, чем вмещает таблица УСД (20)"),
                            u("Операция завершена с ошибкой")};
    const SearchResult e = erds();
    EXPECT_TRUE(e.readOk);
    EXPECT_FALSE(e.countHeld);
    EXPECT_EQ(e.found, 20);
    EXPECT_LT(store.erds.find("000BAD"), 0);
    EXPECT_EQ(std::count(memory.reads.begin(), memory.reads.end(), 4), 0);
    EXPECT_EQ(log.texts().mid(1),
              QStringList{u("Поиск : Найдено 20, добавлено 20, ошибок 0")} + fault);
    EXPECT_EQ(log.lines[2].front().colour, LogColour::Red);

    const SearchResult m = marks();
    EXPECT_TRUE(m.readOk);
    EXPECT_FALSE(m.countHeld);
    EXPECT_EQ(m.found, 0);
    EXPECT_TRUE(store.marks.empty());
    EXPECT_EQ(log.texts().mid(1),
              QStringList{u("Поиск : Найдено 0, добавлено 0, ошибок 0")} + fault);

    // Twenty is a full table, not a fault.
    img.setCount(20);
    EXPECT_TRUE(erds().countHeld);
    EXPECT_EQ(log.texts().last(), u("Операция успешно завершена"));
}

} // namespace
} // namespace kordan::dsd
