// Random DSD images, well-formed and not, downloaded through the virtual bus with random
// faults. After each run the store is compared with an independent reading of the image:
// nothing invented, every block whole or absent, and no clearing unless every event is
// stored. KORDAN_SOAK_RUNS and KORDAN_SOAK_SEED make a longer or another run.
#include "DsdFixture.h"
#include "dsd/DsdDownload.h"
#include "dsd/DsdMemory.h"
#include "dsd/EventDecode.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace kordan::dsd {
namespace {

using namespace kordan::test;

// The same fixed moment is given to eventMoment here and to the download's context, so both turn
// event seconds into the same dates.
const QDateTime Now(QDate(2026, 12, 12), QTime(8, 30));

// A little-endian 32-bit word, the reverse of DsdImage::put32.
uint32_t word(const DsdImage& img, int a) {
    return uint32_t(img.m[size_t(a)]) | uint32_t(img.m[size_t(a + 1)]) << 8 |
           uint32_t(img.m[size_t(a + 2)]) << 16 | uint32_t(img.m[size_t(a + 3)]) << 24;
}

// What the image holds, read straight from the bytes: the blocks a download accepts and the
// stored texts of their events.
struct Reference {
    // The raw block count at byte 31, which may exceed what the table holds.
    int n = 0;
    // One set per accepted block, in table order.
    std::vector<std::set<QString>> blocks; // event rows "erd mark date time" per block
    std::set<QString> all;
};

Reference readReference(const DsdImage& img) {
    Reference ref;
    ref.n = img.m[31];
    struct B {
        uint32_t erd;
        int start, end;
        std::vector<std::pair<uint32_t, uint32_t>> events; // word, mark
    };
    std::vector<B> blocks;
    // The table holds entries 0 to 19 only (pages 0 to 3), whatever the count says.
    const int entries = std::min(20, 5 * (ref.n / 5 + 1));
    for (int k = 0; ref.n > 0 && k < entries && int(blocks.size()) < ref.n; ++k) {
        // Five six-byte entries per 32-byte row: entry 7 is at 32 + 12 = 44.
        const int at = 32 * (k / 5) + 6 * (k % 5);
        const uint32_t erd =
            img.m[size_t(at)] | img.m[size_t(at + 1)] << 8 | uint32_t(img.m[size_t(at + 2)]) << 16;
        const uint32_t d = img.m[size_t(at + 3)] | img.m[size_t(at + 4)] << 8 |
                           uint32_t(img.m[size_t(at + 5)]) << 16;
        // These entries are skipped without counting toward n.
        if (erd == 0 || erd == 0x555555)
            continue;
        // The low 12 bits times two give the start and the high 12 bits times two give the end. A
        // nonzero descriptor with zero high bits ends at 8192.
        const int start = int(d & 0xFFF) * 2;
        const int end = d != 0 && (d >> 12) == 0 ? 8192 : int(d >> 12) * 2;
        if (d == 0 || start == 0 || end == 0 || start >= end)
            continue;
        // A block must start where the last accepted block ended. One that does not is skipped,
        // and later entries are still compared with that last accepted end.
        if (!blocks.empty() && blocks.back().end != start)
            continue;
        blocks.push_back({erd, start, end, {}});
    }
    const int last = blocks.empty() ? 0 : blocks.back().end;
    std::pair<uint32_t, uint32_t>* pending = nullptr;
    // The scan runs to the end of the 32-byte row holding last: with last = 200, words 200 to 220
    // are still read, so a touch before the end can take its mark from beyond it.
    for (int a = 128; a < 8192 && (a / 32) * 32 < last; a += 4) {
        const uint32_t w = word(img, a);
        // Zero words are skipped everywhere, even between a touch and its mark.
        if (w == 0)
            continue;
        // A touch's mark is the next nonzero word, wherever it lies; that word is never an event
        // itself.
        if (pending) {
            pending->second = w;
            pending = nullptr;
            continue;
        }
        // A word that lies outside every accepted block is dropped, unless it is a pending mark.
        for (B& b : blocks)
            if (b.start <= a && a < b.end) {
                b.events.push_back({w, 0});
                if ((w & 7) == 6)
                    pending = &b.events.back();
            }
    }
    for (const B& b : blocks) {
        std::set<QString> rows;
        for (auto [w, mark] : b.events) {
            const QDateTime t = eventMoment(w >> 3, Epoch, Now);
            // Same shape as DsdStore::events: a six-digit ERD, an eight-digit mark (zeros unless
            // the event is a touch), the date, and the time to the minute, all in upper case.
            rows.insert(QString("%1 %2 %3 %4")
                            .arg(b.erd, 6, 16, QChar('0'))
                            .arg((w & 7) == 6 ? mark : 0u, 8, 16, QChar('0'))
                            .arg(t.toString("dd.MM.yyyy"), t.toString("HH:mm"))
                            .toUpper());
        }
        ref.all.insert(rows.begin(), rows.end());
        ref.blocks.push_back(std::move(rows));
    }
    return ref;
}

// A random image: chained blocks of distinct ERDs with random events, and now and then a
// broken chain, zero words, a mark touch at a page or block edge, words past the last block,
// a block count of 20 or more.
DsdImage randomImage(std::mt19937& rng) {
    // Both bounds are inclusive.
    auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    DsdImage img;
    const int blocks = pick(0, 19);
    int a = 128;
    for (int k = 0; k < blocks && a < 8000; ++k) {
        const int start = a;
        const int events = pick(0, 40);
        // 8180 leaves room for the largest step, a zero word, an event and a mark: 12 bytes up to
        // 8192.
        for (int e = 0; e < events && a < 8180; ++e) {
            if (pick(0, 9) == 0)
                a = img.words(a, {0});
            const uint32_t type = uint32_t(pick(0, 7));
            // At most 0x1FFFFFFF, so seconds << 3 still fits in 32 bits.
            const uint32_t seconds = uint32_t(pick(1, 0x1FFFFFFF));
            a = img.words(a, {ev(seconds, type)});
            // One touch in sixteen gets no mark word, so the next event word is taken as its mark.
            if (type == 6 && pick(0, 15) != 0)
                a = img.words(a, {uint32_t(pick(1, 0x7FFFFFFF))});
        }
        int end = a;
        // One block in thirteen ends within 8 bytes of its start, before it or after it, which
        // breaks the chain; std::max keeps the end from going negative.
        if (pick(0, 12) == 0)
            end = start + 2 * pick(-4, 4); // a block that breaks the chain
        // Each k owns the range 0x1000 + 17k to 0x1000 + 17k + 16, so no two blocks share an ERD.
        img.block(k, uint32_t(0x1000 + 17 * k + pick(0, 16)), start, std::max(0, end));
        // Now and then an entry gets ERD 0 or 0x555555 with a zero descriptor, both of which
        // readReference skips.
        if (pick(0, 20) == 0)
            img.entry(k, uint32_t(pick(0, 1) ? 0 : 0x555555), 0);
    }
    if (pick(0, 4) == 0)
        img.words(a, {ev(uint32_t(pick(1, 99999)), 6), uint32_t(pick(1, 99999))}); // past the end
    int n = blocks;
    // One image in eleven gets a count from 0 to 30 that need not match the blocks written.
    if (pick(0, 10) == 0)
        n = pick(0, 30);
    img.setCount(n);
    return img;
}

TEST(DownloadSoak, NothingInventedBlocksWholeNoClearingUnlessAllStored) {
    // An unset or zero KORDAN_SOAK_SEED falls back to the fixed seed, so runs repeat.
    const unsigned seed = unsigned(qEnvironmentVariableIntValue("KORDAN_SOAK_SEED")) ?: 20261212u;
    int runs = qEnvironmentVariableIntValue("KORDAN_SOAK_RUNS");
    if (runs <= 0)
        runs = 60;
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };

    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
        const DsdImage img = randomImage(rng);
        const Reference ref = readReference(img);

        sim::VirtualLine line;
        sim::VirtualBus bus(line);
        auto& dsd = line.emplace<sim::DS1996>(uint64_t(0x3C4D5E + run));
        std::copy(img.m.begin(), img.m.end(), dsd.memory().begin());
        // Fault 1 flips bits, 2 cuts the line after a number of bytes, 3 blanks a page, and 4 adds
        // a refusing trigger. Faults 0 and 5 set nothing up, and only 0 is then held to a complete
        // store.
        const int fault = pick(0, 5);
        if (fault == 1)
            line.setBitErrorRate(0.0005, uint64_t(seed) + uint64_t(run));
        if (fault == 2)
            line.liftAfterBytes(pick(0, 30000));
        if (fault == 3)
            line.setBlankPage(pick(0, 40));
        DsdStore store;
        // Only rows timed 12:00 to 12:09 are refused, so a store write can fail part way through
        // the blocks.
        if (fault == 4 && !ref.blocks.empty())
            store.exec("CREATE TRIGGER refuse BEFORE INSERT ON events WHEN "
                       "NEW.event_time >= '12:00' AND NEW.event_time < '12:10' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

        const int32_t session = bus.startSession(1);
        DeviceDsdMemory memory({bus, session, dsd.rom()});
        RecordingLog log;
        RecordingProgress progress;
        store::OperationContext c =
            operationContext(store.db.get(), store.erds, store.marks, log, progress, Now, Epoch);
        const DownloadResult r = downloadEvents(memory, c, {pick(0, 1) == 1, pick(0, 1) == 1, true},
                                                {0x0C, store.imageFolder()});

        const QStringList rows = store.events();
        const std::set<QString> stored(rows.begin(), rows.end());
        // Every stored row must be one that the reference reads from the image.
        for (const QString& row : stored)
            ASSERT_TRUE(ref.all.count(row)) << "invented: " << row.toStdString();
        // Within each block, either all rows are stored or none are.
        for (const auto& block : ref.blocks) {
            size_t present = 0;
            for (const QString& row : block)
                present += stored.count(row);
            ASSERT_TRUE(present == 0 || present == block.size()) << "a block stored in part";
        }
        if (!r.readOk) {
            ASSERT_TRUE(stored.empty());
        }
        // The trigger breaks only the storing, so with it or without any fault, a successful read
        // takes every accepted block.
        if (fault == 0 || (fault == 4 && r.readOk)) {
            ASSERT_TRUE(r.readOk);
            ASSERT_EQ(r.blocksRead, int(ref.blocks.size()));
        }
        if (fault == 0) {
            ASSERT_EQ(stored, ref.all);
        }
        // The same cleared state the window test checks: first byte 0x33 and count byte 31 at
        // zero.
        const bool cleared = dsd.memory()[0] == 0x33 && dsd.memory()[31] == 0;
        if (qEnvironmentVariableIsSet("KORDAN_SOAK_VERBOSE"))
            printf("run %d fault %d n %d blocks %zu events %zu read %d saved %d cleared %d\n", run,
                   fault, ref.n, ref.blocks.size(), ref.all.size(), r.readOk, r.eventsSaved,
                   cleared);
        // A count above 20 must never lead to clearing, by either measure.
        if (ref.n > 20) {
            ASSERT_FALSE(cleared || r.cleared) << "a count the table cannot hold was cleared";
        }
        // Clearing, seen on the device or reported, requires every reference row to be stored and
        // all n blocks to be read.
        if (cleared || r.cleared) {
            ASSERT_EQ(stored, ref.all) << "cleared without every event stored";
            ASSERT_EQ(r.blocksRead, ref.n);
        }
    }
}

} // namespace
} // namespace kordan::dsd
