// Whole DSD downloads through our serial driver and the DS2480B emulator, compared with the
// same download from the image alone: the link's troubles may cost time, never an event.
#include "DsdFixture.h"
#include "dsd/DsdDownload.h"
#include "link/PtyEmulatorFixture.h"
#include "sim/MemoryDevice.h"

#include <QFile>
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
    QByteArray image; // the memory image kept
};

Outcome downloadFrom(DsdMemory& memory) {
    DsdStore store;
    RecordingLog log;
    RecordingProgress progress;
    store::OperationContext c =
        operationContext(store.db.get(), store.erds, store.marks, log, progress, Now, Epoch);
    Outcome o;
    o.result = downloadEvents(memory, c, {true, true, false}, {0x0C, store.imageFolder()});
    o.events = store.events();
    QFile image(o.result.imagePath);
    if (image.open(QIODevice::ReadOnly))
        o.image = image.readAll();
    return o;
}

class EmulatedDownload : public PtyEmulatorTest {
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
    const DsdImage img = blocksImage(6, 150);
    auto& dsd = dsdWith(img);
    const int32_t h = readySession();
    // Well past the reply margin: the driver gives the transaction up and the link falls out
    // of step, a dozen writes into the download (past the block table).
    emulator->delayReplies(12, std::chrono::milliseconds(400));

    DeviceDsdMemory memory({*adapter, h, dsd.rom()});
    const Outcome got = downloadFrom(memory);
    EXPECT_TRUE(emulator->repliesDelayed());
    const Outcome want = reference(img);
    ASSERT_TRUE(got.result.readOk);
    EXPECT_EQ(got.result.eventsRead, want.result.eventsRead);
    EXPECT_EQ(got.result.eventsSaved, want.result.eventsRead);
    EXPECT_TRUE(got.result.faultless);
    EXPECT_EQ(got.events, want.events);
    EXPECT_EQ(got.events.size(), 6 * 150);
}

// A full DSD at overdrive: the streamed download and the page-by-page one keep the same image
// and store the same rows, and the stream needs far fewer round trips.
TEST_F(EmulatedDownload, StreamedFullDsdEqualsThePageByPageDownload) {
    const DsdImage img = blocksImage(16, 100); // the data area nearly full
    auto& dsd = dsdWith(img);
    const int32_t h = readySession();
    DeviceDsdMemory streamed({*adapter, h, dsd.rom()});
    emulator->resetStats();
    const Outcome fast = downloadFrom(streamed);
    const uint64_t fastWrites = emulator->stats().hostWrites;
    DeviceDsdMemory paged({*adapter, h, dsd.rom()});
    paged.setStreaming(false);
    emulator->resetStats();
    const Outcome slow = downloadFrom(paged);
    const uint64_t slowWrites = emulator->stats().hostWrites;

    ASSERT_TRUE(fast.result.readOk);
    ASSERT_TRUE(slow.result.readOk);
    EXPECT_EQ(fast.result.eventsRead, 16 * 100);
    EXPECT_EQ(fast.result.eventsSaved, slow.result.eventsSaved);
    EXPECT_EQ(fast.events, slow.events);
    EXPECT_EQ(fast.events, reference(img).events);
    ASSERT_EQ(fast.image.size(), MemorySize);
    EXPECT_EQ(fast.image, slow.image);
    EXPECT_LT(fastWrites * 10, slowWrites);
    EXPECT_EQ(emulator->stats().overruns, 0u);
}

// A host that writes faster than the chip takes the bytes: standard speed over a 115 200 baud
// link. The emulator loses characters as the chip would, and no page is taken from that.
TEST_F(EmulatedDownload, AHostThatWritesTooFastLosesBytes) {
    auto& dsd = dsdWith(blocksImage(2, 20));
    auto options = ptyOptions();
    options.baud = 115200;
    options.overdrive = false;
    adapter = std::make_unique<link::SerialAdapter>(ports, options);
    const int32_t h = readySession();
    ASSERT_EQ(adapter->linkBaud(h), 115200);
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    EXPECT_FALSE(devices::readPage({*adapter, h, dsd.rom(), false}, 0x80, 0x00, frame));
    EXPECT_GT(emulator->stats().overruns, 0u);
}

} // namespace
} // namespace kordan::dsd
