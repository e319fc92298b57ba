// Clearing the DSD's service area, and a clearing cut short: the DSD then holds no block,
// its page 0 shows that the clearing did not finish, and the button finishes it.
#include "DsdFixture.h"
#include "dsd/DsdClear.h"
#include "dsd/DsdDownload.h"

#include <gtest/gtest.h>

namespace kordan::dsd {
namespace {

using namespace kordan::test;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

std::span<const uint8_t, PageSize> pageOf(const DsdImage& img, int p) {
    return std::span<const uint8_t, PageSize>(img.m.data() + PageSize * p, PageSize);
}

bool allBytes(const DsdImage& img, int p, uint8_t b) {
    const auto page = pageOf(img, p);
    return std::all_of(page.begin(), page.end(), [b](uint8_t x) { return x == b; });
}

TEST(Clear, PageZeroLosesItsCountFirstAndIsClearedLast) {
    struct Case {
        int writes; // page writes that succeed before the device is lifted
        Clearing outcome;
        int zeroedPages; // of pages 1 to 3
    };
    for (const Case& c : {Case{-1, Clearing::Done, 3}, Case{0, Clearing::NotStarted, 0},
                          Case{1, Clearing::Unfinished, 0}, Case{3, Clearing::Unfinished, 2},
                          Case{4, Clearing::Unfinished, 3}}) {
        SCOPED_TRACE(c.writes);
        DsdImage img;
        img.m.fill(0x5A);
        img.setCount(7);
        ImageMemory memory(img);
        memory.liftAfterWrites = c.writes;
        RecordingProgress progress;
        progress.start({}, {}, ClearingSteps);
        EXPECT_EQ(clearDsd(memory, progress), c.outcome);
        EXPECT_EQ(memory.reads, std::vector<int>({0}));
        EXPECT_EQ(progress.position, c.writes < 0 ? ClearingSteps : c.writes + 1);
        if (c.outcome == Clearing::Done) {
            EXPECT_EQ(img.m[0], ClearedMarker);
            EXPECT_TRUE(std::all_of(img.m.begin() + 1, img.m.begin() + 32,
                                    [](uint8_t b) { return b == 0; }));
        } else if (c.outcome == Clearing::NotStarted) {
            EXPECT_EQ(img.m[31], 7);
        } else { // the entries as they were, without a block count
            EXPECT_TRUE(std::all_of(img.m.begin(), img.m.begin() + 31,
                                    [](uint8_t b) { return b == 0x5A; }));
            EXPECT_EQ(img.m[31], 0);
        }
        EXPECT_EQ(clearingUnfinished(pageOf(img, 0)), c.outcome == Clearing::Unfinished);
        for (int p = 1; p < ServicePages; ++p)
            EXPECT_TRUE(allBytes(img, p, p <= c.zeroedPages ? 0 : 0x5A)) << p;
        for (int p = ServicePages; p < PageCount; ++p)
            ASSERT_TRUE(allBytes(img, p, 0x5A)) << p;
    }
}

TEST(Clear, PageZeroTellsAnUnfinishedClearing) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> bytes; // on a page of zeros
        bool unfinished;
    };
    const Case cases[] = {
        {"never used", {}, false},
        {"cleared", {{0, 0x33}}, false},
        {"cut short", {{0, 0xF3}, {1, 0xA1}, {3, 0x40}, {4, 0x40}, {5, 0x04}}, true},
        {"a later entry cut short", {{12, 0x01}, {15, 0x40}}, true},
        {"with blocks", {{0, 0xF3}, {1, 0xA1}, {3, 0x40}, {4, 0x40}, {5, 0x04}, {31, 1}}, false},
        {"an erased entry", {{0, 0x55}, {1, 0x55}, {2, 0x55}, {3, 0x40}}, false},
    };
    for (const Case& c : cases) {
        Page page{};
        for (auto [at, b] : c.bytes)
            page[size_t(at)] = b;
        EXPECT_EQ(clearingUnfinished(page), c.unfinished) << c.name;
    }
}

// The device lifted after the first page of the download's clearing: every event is stored,
// and the log says so and how to finish; the button then finishes the clearing.
TEST(Clear, AClearingCutShortInADownloadIsFinishedByTheButton) {
    DsdStore store;
    DsdImage img = oneErdBlock();
    ImageMemory memory(img);
    memory.liftAfterWrites = 1;
    RecordingLog log;
    RecordingProgress progress;
    store::OperationContext c =
        operationContext(store.db.get(), store.erds, store.marks, log, progress,
                         QDateTime(QDate(2026, 12, 12), QTime(8, 0)), Epoch);
    const DownloadResult r =
        downloadEvents(memory, c, {true, true, true}, {0x0C, store.imageFolder()});
    EXPECT_EQ(r.eventsSaved, 4);
    EXPECT_EQ(store.events().size(), 4);
    EXPECT_FALSE(r.cleared);
    const QStringList t = log.texts();
    ASSERT_GE(t.size(), 3);
    EXPECT_EQ(t[t.size() - 3], u("Очистка памяти УСД : Не завершена"));
    EXPECT_EQ(log.valueColour(int(t.size() - 3)), LogColour::Red);
    EXPECT_EQ(t[t.size() - 2],
              u("Все события сохранены в хранилище данных. Очистка УСД не завершена: приложите "
                "УСД к считывателю и нажмите «Очистить УСД», чтобы завершить ее."));
    EXPECT_EQ(log.valueColour(int(t.size() - 2)), LogColour::Red);
    EXPECT_EQ(t.last(), u("Операция завершена: события сохранены, очистка УСД не завершена"));
    EXPECT_EQ(img.m[31], 0); // no block any more: a second download stores nothing twice
    EXPECT_TRUE(clearingUnfinished(pageOf(img, 0)));

    // Lifted again in the button's clearing, then left on the reader.
    for (const auto& [lift, expected] :
         {std::pair{2, QStringList({u("Очистка памяти УСД"), u("Очистка памяти : Не завершена"),
                                    u("Очистка УСД не завершена: приложите УСД к считывателю и "
                                      "нажмите «Очистить УСД», чтобы завершить ее."),
                                    u("Операция завершена с ошибкой")})},
          std::pair{-1, QStringList({u("Очистка памяти УСД"), u("Очистка памяти : Выполнено"),
                                     u("Операция успешно завершена")})}}) {
        memory.writes.clear();
        memory.liftAfterWrites = lift;
        RecordingLog button;
        store::OperationContext c =
            operationContext(store.db.get(), store.erds, store.marks, button, progress);
        progress.start({}, {}, ClearingSteps); // as the button's handler shows the wait window
        const Clearing outcome = clearCommand(memory, c);
        EXPECT_EQ(button.texts(), expected);
        EXPECT_EQ(clearingUnfinished(pageOf(img, 0)), outcome != Clearing::Done);
    }
    EXPECT_EQ(img.m[0], ClearedMarker);
    for (int p = 1; p < ServicePages; ++p)
        EXPECT_TRUE(allBytes(img, p, 0)) << p;
}

} // namespace
} // namespace kordan::dsd
