/*
 * Writes BIFF8 records as little-endian bytes: Data builds one record's payload field by field,
 * Stream appends each record behind a 4-byte type-and-length header and can patch a 32-bit value
 * in later, and StringTable collects distinct strings and writes them as SST. Every string here is
 * written as UTF-16, marked by Utf16Flag. A long table is split over CONTINUE records so that no
 * record holds more than MaxRecordData bytes, and an EXTSST record follows with one index entry
 * per bucket of strings.
 */
#include "reports/BiffWriter.h"

#include <QtEndian>
#include <cstring>

namespace kordan::reports::biff {

namespace {

constexpr uint8_t Utf16Flag = 0x01; // the characters of a string are 2 bytes each
// EXTSST gets at most 128 entries, each covering at least 8 strings.
constexpr int ExtSstBuckets = 128;
constexpr int SmallestBucket = 8;

void appendUtf16(QByteArray& out, const QChar* chars, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const uint16_t u = chars[i].unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
}

} // namespace

Data& Data::u8(uint8_t v) {
    bytes_.append(char(v));
    return *this;
}

Data& Data::u16(uint16_t v) {
    bytes_.append(char(v & 0xFF));
    bytes_.append(char(v >> 8));
    return *this;
}

Data& Data::u32(uint32_t v) {
    // Low half first, which keeps the whole value little-endian.
    u16(uint16_t(v & 0xFFFF));
    return u16(uint16_t(v >> 16));
}

Data& Data::f64(double v) {
    uint64_t bits;
    // The host double's bits are written low word first, giving its little-endian byte layout.
    std::memcpy(&bits, &v, sizeof bits);
    u32(uint32_t(bits & 0xFFFFFFFF));
    return u32(uint32_t(bits >> 32));
}

Data& Data::shortString(const QString& s) {
    // Longer text is cut to 255 characters so that its count fits one byte.
    const QString text = s.left(255);
    u8(uint8_t(text.size()));
    u8(Utf16Flag);
    appendUtf16(bytes_, text.constData(), text.size());
    return *this;
}

Data& Data::string(const QString& s, int most) {
    const QString text = s.left(most);
    u16(uint16_t(text.size()));
    u8(Utf16Flag);
    appendUtf16(bytes_, text.constData(), text.size());
    return *this;
}

qsizetype Stream::record(uint16_t type, const Data& data) {
    return record(type, data.bytes());
}

qsizetype Stream::record(uint16_t type, const QByteArray& data) {
    const qsizetype at = bytes_.size();
    Data header;
    header.u16(type).u16(uint16_t(data.size()));
    bytes_ += header.bytes();
    bytes_ += data;
    return at;
}

void Stream::patch32(qsizetype offset, uint32_t v) {
    // Writes v little-endian at offset; offset + 4 must lie within the stream.
    qToLittleEndian(v, bytes_.data() + offset);
}

uint32_t StringTable::add(const QString& s) {
    // Every call counts as a reference, duplicates too; that total goes into the SST header beside
    // the number of distinct strings.
    ++references_;
    const auto found = index_.constFind(s);
    if (found != index_.constEnd())
        return *found;
    const uint32_t i = uint32_t(strings_.size());
    strings_.push_back(s);
    index_.insert(s, i);
    return i;
}

void StringTable::write(Stream& stream) const {
    const int n = int(strings_.size());
    // Example: 2000 strings give max(8, 2127 / 128 = 16) = 16 strings per EXTSST entry, and 300
    // strings give max(8, 3) = 8.
    const int perBucket = std::max(SmallestBucket, (n + ExtSstBuckets - 1) / ExtSstBuckets);
    Data ext;
    ext.u16(uint16_t(perBucket));

    uint16_t type = Sst;
    QByteArray rec = Data().u32(references_).u32(uint32_t(n)).bytes();
    // Writes the pending bytes as one record, SST the first time and CONTINUE after that.
    auto flush = [&] {
        stream.record(type, rec);
        type = Continue;
        rec.clear();
    };
    for (int i = 0; i < n; ++i) {
        const QString& s = strings_[size_t(i)];
        // A string's count and flags never part from its first character.
        if (rec.size() + 3 + (s.isEmpty() ? 0 : 2) > MaxRecordData)
            flush();
        // Runs after the flush above, so the entry points into the record where this string
        // starts: its offset in the stream, its offset within the record counting the 4-byte
        // header, and a reserved zero.
        if (i % perBucket == 0) {
            const qsizetype inRecord = 4 + rec.size();
            ext.u32(uint32_t(stream.size() + inRecord)).u16(uint16_t(inRecord)).u16(0);
        }
        rec += Data().u16(uint16_t(s.size())).u8(Utf16Flag).bytes();
        const QChar* chars = s.constData();
        qsizetype left = s.size();
        while (left > 0) {
            // Room is counted in whole UTF-16 characters, so a character's two bytes are never
            // split between records.
            const qsizetype room = (MaxRecordData - rec.size()) / 2;
            const qsizetype take = std::min(left, room);
            appendUtf16(rec, chars, take);
            chars += take;
            left -= take;
            if (left > 0) { // the rest goes on in a continuation, which repeats the flags
                flush();
                rec.append(char(Utf16Flag));
            }
        }
    }
    // The last record; with no strings this is an SST holding only the two counts.
    flush();
    stream.record(ExtSst, ext);
}

} // namespace kordan::reports::biff
