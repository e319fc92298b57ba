/*
 * Builds DSD memory images byte by byte, serves them page by page through ImageMemory with faults
 * switched on by its public fields, and opens a scratch store whose events can be listed as sorted
 * text. Values are laid down least significant byte first, so entry(0, 0x00A1F3, ...) leaves 0xF3
 * in byte 0.
 */
#include "DsdFixture.h"

#include "devices/DeviceTime.h"
#include "store/StoreOpen.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kordan::test {

// Only the low three bytes of v are written; a fourth byte is dropped.
void DsdImage::put24(int at, uint32_t v) {
    for (int i = 0; i < 3; ++i)
        m[size_t(at + i)] = uint8_t(v >> (8 * i));
}

void DsdImage::put32(int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m[size_t(at + i)] = uint8_t(v >> (8 * i));
}

// An entry is six bytes at dsd::entryAddress(k): three for the ERD, then three for the descriptor.
void DsdImage::entry(int k, uint32_t erd, uint32_t descriptor) {
    put24(dsd::entryAddress(k), erd);
    put24(dsd::entryAddress(k) + 3, descriptor);
}

int DsdImage::words(int address, std::initializer_list<uint32_t> ws) {
    for (uint32_t w : ws) {
        put32(address, w);
        address += 4;
    }
    return address;
}

DsdImage overfullTable() {
    DsdImage img;
    img.setCount(21);
    // Blocks 1 to 19 are one word each from 136 on, so block 19 runs from 208 to 212.
    const int stale = 212; // where block 19 ends
    const uint32_t descriptor = dsd::encodeDescriptor(stale, stale + 12);
    // Block 0's two words hold the bytes of entry 20: ERD 0x000BAD, then the descriptor.
    img.words(128, {0x000BADu | (descriptor & 0xFF) << 24, descriptor >> 8 | 0x0010u << 16});
    // Block 0 covers exactly the two words written above, 128 to 136.
    img.block(0, 0x100, 128, 136);
    for (int k = 1; k < 20; ++k) {
        const int start = 136 + 4 * (k - 1);
        img.words(start, {ev(uint32_t(3600 * (k + 1)), 1)});
        img.block(k, uint32_t(0x100 + k), start, start + 4);
    }
    // Three words from 212 to 224, past block 19: a touch, its mark, and one more event.
    img.words(stale, {ev(7200, 6), 0x00ABCDEF, ev(7300, 1)});
    return img;
}

bool ImageMemory::readPage(int page, dsd::Page& out) {
    // Each call is recorded before the fault checks, so failed reads are in reads too.
    reads.push_back(page);
    // With liftAfterReads at 2, the first two reads succeed and each later read fails.
    if (failReads.count(page) || (liftAfterReads >= 0 && int(reads.size()) > liftAfterReads))
        return false;
    std::copy_n(image_.m.begin() + dsd::PageSize * page, dsd::PageSize, out.begin());
    // What the page read of the device memory refuses: a page that is all 0xFF.
    return std::any_of(out.begin(), out.end(), [](uint8_t b) { return b != 0xFF; });
}

bool ImageMemory::writePage(int page, const dsd::Page& data) {
    writes.push_back(page);
    // With failWriteFrom at 4, pages 4 and up are refused while lower pages are still written.
    if (failWriteFrom >= 0 && page >= failWriteFrom)
        return false;
    if (liftAfterWrites >= 0 && int(writes.size()) > liftAfterWrites)
        return false;
    // image_ is the caller's image, not a copy, so a later read sees the write.
    std::copy(data.begin(), data.end(), image_.m.begin() + dsd::PageSize * page);
    return true;
}

DsdImage oneErdBlock() {
    const auto at = [](int hour, int minute) {
        return uint32_t(
            devices::wallClockSeconds(Epoch, QDateTime(QDate(2026, 12, 9), QTime(hour, minute))));
    };
    DsdImage img;
    img.setCount(1);
    // Six words from 128: two touches, each followed by its mark, then events of types 1 and 2.
    // end comes to 152.
    const int end = img.words(128, {ev(at(8, 0), 6), 0x00000A01, ev(at(8, 30), 6), 0x00000A02,
                                    ev(at(9, 0), 1), ev(at(9, 5), 2)});
    img.block(0, 0x00C0DE, 128, end);
    return img;
}

DsdStore::DsdStore() {
    store::OpenOutcome o = store::openStore(path(), true, marks, erds);
    EXPECT_TRUE(o.db) << o.error.toStdString();
    db = o.db;
}

QStringList DsdStore::events() const {
    QStringList out;
    store::Statement s(*db, "SELECT event_erd, event_mark, event_date, event_time FROM events;");
    while (s.step() == SQLITE_ROW)
        out << s.text(0) + ' ' + s.text(1) + ' ' + s.text(2) + ' ' + s.text(3);
    // The rows are sorted after reading, so comparisons do not depend on the order the rows come
    // out of the table.
    out.sort();
    return out;
}

void DsdStore::exec(const char* sql) const {
    // A failing ASSERT_EQ returns only from exec; a caller has to use ASSERT_NO_FATAL_FAILURE to
    // stop its test.
    ASSERT_EQ(db->exec(sql), SQLITE_OK) << sql << ": " << db->errorText().toStdString();
}

} // namespace kordan::test
