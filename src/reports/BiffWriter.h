#pragma once

// Records of an Excel 97-2003 (BIFF8) workbook stream: the record types used, and a writer
// that lays records out with their headers, little-endian, splitting the shared string table
// into continuation records where it outgrows one record.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace kordan::reports::biff {

// Record types
inline constexpr uint16_t Bof = 0x0809;
inline constexpr uint16_t Eof = 0x000A;
inline constexpr uint16_t CodePage = 0x0042;
inline constexpr uint16_t Window1 = 0x003D;
inline constexpr uint16_t Font = 0x0031;
inline constexpr uint16_t Xf = 0x00E0;
inline constexpr uint16_t Style = 0x0293;
inline constexpr uint16_t BoundSheet = 0x0085;
inline constexpr uint16_t Sst = 0x00FC;
inline constexpr uint16_t ExtSst = 0x00FF;
inline constexpr uint16_t Continue = 0x003C;
inline constexpr uint16_t Dimensions = 0x0200;
inline constexpr uint16_t ColInfo = 0x007D;
inline constexpr uint16_t Row = 0x0208;
inline constexpr uint16_t LabelSst = 0x00FD;
inline constexpr uint16_t Blank = 0x0201;
inline constexpr uint16_t MulBlank = 0x00BE;
inline constexpr uint16_t Window2 = 0x023E;
inline constexpr uint16_t MergedCells = 0x00E5;
inline constexpr uint16_t WsBool = 0x0081;
inline constexpr uint16_t Setup = 0x00A1;
inline constexpr uint16_t Header = 0x0014;
inline constexpr uint16_t Footer = 0x0015;

// Values
inline constexpr uint16_t Biff8Version = 0x0600;
inline constexpr uint16_t GlobalsSubstream = 0x0005;
inline constexpr uint16_t SheetSubstream = 0x0010;
inline constexpr uint16_t Utf16CodePage = 1200;
inline constexpr int MaxRecordData = 8224; // bytes of data in one record
inline constexpr int MergesPerRecord = 1026;
inline constexpr int StyleXfs = 15; // the style formats every workbook starts with
inline constexpr uint16_t DefaultCellXf = 15;

// The data of one record, built field by field.
class Data {
public:
    Data& u8(uint8_t v);
    Data& u16(uint16_t v);
    Data& u32(uint32_t v);
    Data& f64(double v);
    // A string with an 8-bit character count (font and sheet names), UTF-16.
    Data& shortString(const QString& s);
    // A string with a 16-bit character count (page header and footer), at most most
    // characters, UTF-16.
    Data& string(const QString& s, int most);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// A workbook stream being written.
class Stream {
public:
    // Appends a record; returns the offset of its header in the stream.
    qsizetype record(uint16_t type, const Data& data);
    qsizetype record(uint16_t type, const QByteArray& data);
    // Overwrites 4 bytes at an offset (a position known only later).
    void patch32(qsizetype offset, uint32_t v);
    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The shared string table: every distinct cell text once, cells refer to it by index.
class StringTable {
public:
    uint32_t add(const QString& s);
    // Writes SST with its CONTINUE records, then EXTSST, into stream.
    void write(Stream& stream) const;

private:
    std::vector<QString> strings_;
    QHash<QString, uint32_t> index_;
    uint32_t references_ = 0;
};

} // namespace kordan::reports::biff
