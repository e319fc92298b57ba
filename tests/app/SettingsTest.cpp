/*
 * Tests reading and writing the program's INI settings and the IniFile editor underneath them.
 * Each test writes INI text (or nothing) into a scratch folder, calls readSettings or
 * writeSettings on it, and checks the values or bytes that result. Keys that are missing, empty or
 * not fully parsable fall back to the defaults, and the read still counts as a success. Writing
 * changes the program's own keys in place, adds missing keys to their section and missing sections
 * after the existing text. It keeps every other line, and writing the same values again gives
 * identical bytes.
 */
#include "app/Settings.h"

#include "app/IniFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kordan {
namespace {

// One row of the read table: the INI text to put in the file, then every value readSettings must
// give for it.
struct ReadCase {
    const char* name;
    const char* ini; // nullptr: no file at all
    int32_t portIndex;
    bool portManual;
    int tab;
    QDate epoch;
    bool useOther;
    const char* path;
};

// gtest finds this overload by argument lookup, so failure messages show the case name instead of
// the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

// failed must stay false in every row, so a missing or empty file is a successful read that gives
// only defaults.
TEST_P(SettingsRead, GivesTheStateExpected) {
    const ReadCase& c = GetParam();
    test::TempDir dir;
    // With nullptr nothing is written, and readSettings gets a path where no file exists.
    if (c.ini)
        dir.write("kordan.ini", c.ini);
    SettingsReadResult r = readSettings(dir.file("kordan.ini"));
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.values.portIndex, c.portIndex);
    EXPECT_EQ(r.values.portManual, c.portManual);
    EXPECT_EQ(r.values.tab, c.tab);
    EXPECT_EQ(r.values.clockEpoch, c.epoch);
    EXPECT_EQ(r.values.useOtherStorage, c.useOther);
    // The expected path is decoded as UTF-8 so that the Cyrillic storage path compares as the same
    // QString.
    EXPECT_EQ(r.values.storagePath, QString::fromUtf8(c.path));
}

// The epoch readSettings falls back to; parseStartDate gives the same date for text that is no
// real date.
const QDate Default(2010, 1, 1);

// Worked rows: in "Garbage", Tab=4x gives 0 rather than 4, so a value with trailing letters is
// rejected whole. "HandGivenPort" shows that section and key names match in any case, with CRLF
// line ends and spaces around '='. "AnyNonZeroIsTrue" turns Handle=-7 and UsePath=2 into true. In
// the last row, Index under [Other] and the commented "; Index=6" leave portIndex at -1. The
// lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRead,
    ::testing::Values(
        ReadCase{"NoFile", nullptr, -1, true, 0, Default, false, ""},
        ReadCase{"Empty", "", -1, true, 0, Default, false, ""},
        ReadCase{"Garbage", "[Port]\nIndex=abc\nHandle=yes\n[Show]\nTab=4x\n[Storage]\nUsePath=z\n",
                 -1, true, 0, Default, false, ""},
        ReadCase{"StartDateDots", "[Clock]\nStartDate=15.03.2011\n", -1, true, 0,
                 QDate(2011, 3, 15), false, ""},
        ReadCase{"StartDateSlashes", "[Clock]\nStartDate=15/03/2011\n", -1, true, 0,
                 QDate(2011, 3, 15), false, ""},
        ReadCase{"StartDateNoSuchDay", "[Clock]\nStartDate=31.02.2012\n", -1, true, 0, Default,
                 false, ""},
        ReadCase{"StartDateLetters", "[Clock]\nStartDate=abc\n", -1, true, 0, Default, false, ""},
        ReadCase{"AutomaticPort", "[Port]\nIndex=3\nHandle=0\n", 3, false, 0, Default, false, ""},
        ReadCase{"HandGivenPort", "[port]\r\nindex = 4\r\nHANDLE=1\r\n", 4, true, 0, Default, false,
                 ""},
        ReadCase{"AnyNonZeroIsTrue", "[Port]\nHandle=-7\n[Storage]\nUsePath=2\n", -1, true, 0,
                 Default, true, ""},
        ReadCase{"EventsTab", "[Show]\nTab=4\n", -1, true, 4, Default, false, ""},
        ReadCase{"UsePathWithoutPath", "[Storage]\nUsePath=1\n", -1, true, 0, Default, true, ""},
        ReadCase{"UsePathWithPath", "[Storage]\nUsePath=1\nPath=/srv/другая база\n", -1, true, 0,
                 Default, true, "/srv/другая база"},
        ReadCase{"KeyInOtherSectionIgnored", "[Other]\nIndex=5\n[Port]\n; Index=6\n", -1, true, 0,
                 Default, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The seven option flags: with no file they take their defaults. A file then sets each one to the
// opposite, so a key read from the wrong section would fail.
TEST(SettingsRead, OptionDefaultsAndValues) {
    test::TempDir dir;
    SettingsValues d = readSettings(dir.file("kordan.ini")).values;
    EXPECT_FALSE(d.autoFindERD);
    EXPECT_TRUE(d.autoClear1994);
    EXPECT_FALSE(d.resetERD);
    EXPECT_TRUE(d.autoClear1996);
    EXPECT_FALSE(d.autoFindERDDSD);
    EXPECT_FALSE(d.autoFindMarks);
    EXPECT_TRUE(d.marksByNumber);

    dir.write("kordan.ini", "[Synchro]\nAutoFindERD=1\nAutoClear1994=0\nResetERD=1\n"
                            "[ReadDSD]\nAutoClear1996=0\nAutoFindERDDSD=1\nAutoFindMarks=1\n"
                            "[MarksGroup]\nByNumber=0\n");
    SettingsValues v = readSettings(dir.file("kordan.ini")).values;
    EXPECT_TRUE(v.autoFindERD);
    EXPECT_FALSE(v.autoClear1994);
    EXPECT_TRUE(v.resetERD);
    EXPECT_FALSE(v.autoClear1996);
    EXPECT_TRUE(v.autoFindERDDSD);
    EXPECT_TRUE(v.autoFindMarks);
    EXPECT_FALSE(v.marksByNumber);
}

// A folder at the file's path makes opening fail; failed is set, yet the values still hold the
// defaults.
TEST(SettingsRead, UnreadableFileFails) {
    test::TempDir dir;
    QDir(dir.path()).mkdir("kordan.ini"); // a folder where the file should be
    SettingsReadResult r = readSettings(dir.file("kordan.ini"));
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.values.portIndex, -1);
    EXPECT_TRUE(r.values.portManual);
}

// The date is taken by character position, day 0–1, month 3–4, year 6–9, with any separator. So
// "15.3.2011" fails because positions 3–4 are "3.". 29.02.2013 is no real day, and that row and
// the empty text both give 2010-01-01.
TEST(StartDate, TakesFixedCharacterPositions) {
    EXPECT_EQ(parseStartDate("01-12-2020"), QDate(2020, 12, 1));
    EXPECT_EQ(parseStartDate("29.02.2012"), QDate(2012, 2, 29));
    EXPECT_EQ(parseStartDate("29.02.2013"), QDate(2010, 1, 1));
    EXPECT_EQ(parseStartDate(""), QDate(2010, 1, 1));
    EXPECT_EQ(parseStartDate("15.3.2011"), QDate(2010, 1, 1)); // "3." is no month
}

TEST(SettingsWrite, KeepsForeignLinesAndChangesOnlyOwnValues) {
    test::TempDir dir;
    // Holds a comment line, a foreign key (Speed) inside [Port], a blank line, a [Ports] section
    // that must not be taken for [Port], and a StartDate the writer has no key for.
    const QByteArray before = "; settings of the reception PC\r\n"
                              "[Port]\r\n"
                              "Index=2\r\n"
                              "Speed=fast\r\n"
                              "\r\n"
                              "[Ports]\r\n"
                              "COM5=/dev/serial/by-id/usb-adapter\r\n"
                              "[Clock]\r\n"
                              "StartDate=15.03.2011\r\n";
    dir.write("kordan.ini", before);
    SettingsValues v;
    v.portIndex = 6;
    v.portManual = false;
    v.tab = 3;
    v.storagePath = QString::fromUtf8("/home/охрана/база");
    // The remaining values are the defaults; ASSERT stops the test here, since the checks below
    // would mean nothing after a failed write.
    ASSERT_TRUE(writeSettings(dir.file("kordan.ini"), v));

    const QByteArray after = dir.read("kordan.ini");
    // Index=2 becomes 6 on its own line. The missing Handle=0 goes after the last line of [Port],
    // before the blank line, and takes the file's CRLF ending. [Ports] and [Clock] are untouched.
    EXPECT_TRUE(after.startsWith("; settings of the reception PC\r\n[Port]\r\nIndex=6\r\n"
                                 "Speed=fast\r\nHandle=0\r\n\r\n[Ports]\r\n"
                                 "COM5=/dev/serial/by-id/usb-adapter\r\n"
                                 "[Clock]\r\nStartDate=15.03.2011\r\n"))
        << after.constData();
    // The file had no [Storage], so it is appended at the end with its keys in order; UsePath=0
    // comes from the default false.
    EXPECT_TRUE(after.endsWith("[Storage]\r\nUsePath=0\r\nPath=/home/охрана/база\r\n"))
        << after.constData();

    // What was written reads back, and the epoch key is untouched.
    SettingsValues back = readSettings(dir.file("kordan.ini")).values;
    EXPECT_EQ(back.portIndex, 6);
    EXPECT_FALSE(back.portManual);
    EXPECT_EQ(back.tab, 3);
    EXPECT_EQ(back.storagePath, v.storagePath);
    // The epoch comes from the original StartDate line, since the writer emits no [Clock] key (see
    // the new-file test).
    EXPECT_EQ(back.clockEpoch, QDate(2011, 3, 15));

    // A second write changes nothing.
    ASSERT_TRUE(writeSettings(dir.file("kordan.ini"), v));
    // Identical bytes on rewrite prove that no key is added twice and no extra lines pile up.
    EXPECT_EQ(dir.read("kordan.ini"), after);
}

// Without a file, every section and key is written in a fixed order with LF line ends. Flags
// become 0/1, so the default manual port is Handle=1, and Path is written empty. No [Clock]
// section appears.
TEST(SettingsWrite, NewFileHasAllKeysInOrder) {
    test::TempDir dir;
    ASSERT_TRUE(writeSettings(dir.file("kordan.ini"), SettingsValues{}));
    EXPECT_EQ(dir.read("kordan.ini"),
              "[Port]\nIndex=-1\nHandle=1\n[Show]\nTab=0\n"
              "[Synchro]\nAutoFindERD=0\nAutoClear1994=1\nResetERD=0\n"
              "[ReadDSD]\nAutoClear1996=1\nAutoFindERDDSD=0\nAutoFindMarks=0\n"
              "[MarksGroup]\nByNumber=1\n[Storage]\nUsePath=0\nPath=\n");
}

// The failure is reported as false, not by an exception.
TEST(SettingsWrite, FailsWhereTheFolderCannotBeWritten) {
    test::TempDir dir;
    dir.write("plainfile", "x");
    // A path below a plain file cannot be created, whoever runs the test.
    EXPECT_FALSE(writeSettings(dir.file("plainfile/kordan.ini"), SettingsValues{}));
}

// Lookups ignore the case of sections and keys, trim spaces ("y = 2 " gives "2"), and skip ';'
// lines. Setting an existing key rewrites it as key=value under the file's own spelling (y=7, not
// Y=7). New keys go after their section's last line ("w" before the blank line, "new" after
// "last"). The unterminated last line gains a newline.
TEST(IniFile, EditsInPlace) {
    IniFile ini("[A]\nx=1\n\n[B]\ny = 2 \n; z=3\nlast=4");
    EXPECT_EQ(ini.value("b", "Y"), QString("2"));
    EXPECT_FALSE(ini.value("B", "z").has_value());
    EXPECT_FALSE(ini.value("C", "x").has_value());
    ini.setValue("A", "w", "5");
    ini.setValue("B", "new", "6");
    ini.setValue("B", "Y", "7");
    EXPECT_EQ(ini.bytes(), "[A]\nx=1\nw=5\n\n[B]\ny=7\n; z=3\nlast=4\nnew=6\n");
}

// A file saved by an editor that writes a byte-order mark keeps its first section.
TEST(SettingsWrite, ByteOrderMarkIsSkippedAndKept) {
    test::TempDir dir;
    // The three bytes before [Port] are a UTF-8 byte-order mark; the read gives Index=4, so they
    // do not hide the first section.
    dir.write("kordan.ini", "\xEF\xBB\xBF[Port]\nIndex=4\nHandle=0\n");
    EXPECT_EQ(readSettings(dir.file("kordan.ini")).values.portIndex, 4);
    SettingsValues v;
    v.portIndex = 6;
    ASSERT_TRUE(writeSettings(dir.file("kordan.ini"), v));
    const QByteArray after = dir.read("kordan.ini");
    // The mark stays at the start, and [Port] is edited in place; the count shows that no second
    // [Port] section was appended.
    EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF[Port]\nIndex=6\n")) << after.constData();
    EXPECT_EQ(after.count("[Port]"), 1);
}

} // namespace
} // namespace kordan
