#pragma once

// DSD memory images made word by word, a memory over them with faults, and a store with
// both registers for the operations to work on.
#include "dsd/DsdLayout.h"
#include "dsd/DsdMemory.h"
#include "store/Database.h"
#include "store/Register.h"
#include "support/RecordingLog.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QDateTime>
#include <set>
#include <vector>

namespace kordan::test {

struct DsdImage {
    std::array<uint8_t, dsd::MemorySize> m{};

    void setCount(int n) { m[dsd::BlockCountOffset] = uint8_t(n); }
    void put24(int at, uint32_t v);
    void put32(int at, uint32_t v);
    // Entry k with an ERD number and a raw descriptor.
    void entry(int k, uint32_t erd, uint32_t descriptor);
    // Entry k for the block from start to end.
    void block(int k, uint32_t erd, int start, int end) {
        entry(k, erd, dsd::encodeDescriptor(start, end));
    }
    // Words from address on; returns the address after them.
    int words(int address, std::initializer_list<uint32_t> ws);
};

// Twenty one-word blocks of ERDs 0x100 to 0x113 from byte 128 on, a block count of 21 and,
// past the last block, three words left from an earlier collection: a mark touch, its mark
// 00ABCDEF and one more event. The first words of page 4 read as a 21st entry, of ERD 000BAD,
// for a block over those three words right where block 19 ends.
DsdImage overfullTable();

// An event word: seconds since the epoch and a type.
constexpr uint32_t ev(uint32_t seconds, uint32_t type) {
    return seconds << 3 | type;
}

// The DSD memory over an image: reads and writes pages, or fails where told.
class ImageMemory : public dsd::DsdMemory {
public:
    explicit ImageMemory(DsdImage& image) : image_(image) {}
    bool readPage(int page, dsd::Page& out) override;
    bool writePage(int page, const dsd::Page& data) override;

    std::set<int> failReads;  // pages that cannot be read
    int failWriteFrom = -1;   // pages from this one on cannot be written
    int liftAfterWrites = -1; // every write after this many fails
    int liftAfterReads = -1;  // every read after this many fails
    std::vector<int> reads;   // pages read, in order
    std::vector<int> writes;  // pages written

private:
    DsdImage& image_;
};

// A main store in a scratch folder with both registers read.
struct DsdStore {
    DsdStore();
    TempDir dir;
    store::Register marks{store::RegisterKind::Marks};
    store::Register erds{store::RegisterKind::Erd};
    std::shared_ptr<store::Database> db;
    QString path() const { return dir.file("kordan.dbs"); }
    QString imageFolder() const { return dir.file("dsd-images"); }
    // Every event as "erd mark date time", sorted.
    QStringList events() const;
    void exec(const char* sql) const;
};

inline const QDateTime Epoch(QDate(2010, 1, 1), QTime(0, 0));

// One ERD's block (00C0DE) of four events of 09.12.2026, two of them touches of the marks
// 00000A01 and 00000A02.
DsdImage oneErdBlock();

} // namespace kordan::test
