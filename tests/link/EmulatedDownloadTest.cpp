// Whole DSD downloads through our serial driver and the DS2480B emulator, compared with the
// same download from the image alone: the link's troubles may cost time, never an event.
#include "DsdFixture.h"
#include "EmulatorFixture.h"
#include "dsd/DsdDownload.h"
#include "sim/MemoryDevice.h"

#include <gtest/gtest.h>

namespace kordan::dsd {
namespace {

using namespace kordan::test;

const QDateTime Now(QDate(2026, 12, 12), QTime(8, 30, 15));

// Blocks of a few ERDs, their events a minute apart, mark touches among them.
DsdImage blocksImage(int blocks, int wordsPerBlock) {
    DsdImage img;
    int a = DataStart;
    for (int k = 0; k < blocks; ++k) {
        const int start = a;
        for (int e = 0; e < wordsPerBlock; ++e)
            a = e % 5 == 4 ? img.words(a, {ev(uint32_t(536000000 + 60 * (k * 500 + e)), 6),
                                           uint32_t(0x3C00 + e)})
                           : img.words(a, {ev(uint32_t(536000000 + 60 * (k * 500 + e)), 1)});
        img.block(k, uint32_t(0xA100 + k), start, a);
    }
    img.setCount(blocks);
    return img;
}

struct Outcome {
    DownloadResult result;
    QStringList events;
};

Outcome downloadFrom(DsdMemory& memory) {
    DsdStore store;
    RecordingLog log;
    RecordingProgress progress;
    DownloadContext c{memory, 0x0C,     *store.db, store.erds, store.marks,
                      log,    progress, Epoch,     Now,        store.imageFolder()};
    Outcome o;
    o.result = downloadEvents(c, {true, true, false});
    o.events = store.events();
    return o;
}

class EmulatedDownload : public EmulatorTest {
protected:
    sim::DS1996& dsdWith(const DsdImage& img) {
        auto& dsd = put<sim::DS1996>(0x3C4D5EULL);
        auto l = emulator->lock();
        std::copy(img.m.begin(), img.m.end(), dsd.memory().begin());
        return dsd;
    }
    // What the same download stores from the image itself.
    static Outcome reference(DsdImage img) {
        ImageMemory memory(img);
        return downloadFrom(memory);
    }
};

TEST_F(EmulatedDownload, OneLateReplyInTheMiddleCostsTimeNotTheDownload) {
    const DsdImage img = blocksImage(3, 60);
    auto& dsd = dsdWith(img);
    const int32_t h = readySession();
    // Well past the reply margin: the driver gives the transaction up and the link falls out
    // of step, about forty writes (ten pages) into the download.
    emulator->delayReplies(40, std::chrono::milliseconds(400));

    DeviceDsdMemory memory({*adapter, h, dsd.rom()});
    const Outcome got = downloadFrom(memory);
    EXPECT_TRUE(emulator->repliesDelayed());
    const Outcome want = reference(img);
    ASSERT_TRUE(got.result.readOk);
    EXPECT_EQ(got.result.eventsRead, want.result.eventsRead);
    EXPECT_EQ(got.result.eventsSaved, want.result.eventsRead);
    EXPECT_TRUE(got.result.faultless);
    EXPECT_EQ(got.events, want.events);
    EXPECT_EQ(got.events.size(), 3 * 60);
}

} // namespace
} // namespace kordan::dsd
