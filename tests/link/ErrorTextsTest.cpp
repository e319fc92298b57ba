/*
 * Tests how an error group number and a driver result become a status line of the form "Section :
 * text". errorSectionName maps the group to an INI section name, and errorStatusText looks the key
 * "<number>Parameter" up in that section of the given file. When the key, the section or the file
 * is missing, the section name stands in for the text. An unknown group gives an empty name on
 * both sides of the colon. The last test requires the shipped file to have a real text for every
 * listed code.
 */
#include "link/ErrorTexts.h"

#include "link/ErrorCodes.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kordan::link {
namespace {

// Only groups 1 to 5 have section names; zero, six and negative groups all give an empty string.
TEST(ErrorTexts, SectionNamesOfTheGroups) {
    const std::pair<int, const char*> groups[] = {
        {1, "SessionError"},
        {2, "FileOperationsError"},
        {3, "TransportError"},
        {4, "NetworkError"},
        {5, "HardwareSpecificError"},
        {0, ""},
        {6, ""},
        {-5, ""},
    };
    for (const auto& [group, name] : groups)
        EXPECT_EQ(errorSectionName(group), QString::fromLatin1(name)) << group;
}

TEST(ErrorTexts, LooksTheNumberUpInTheGroupsSection) {
    test::TempDir dir;
    // The file uses CRLF line ends. The spaces around "=" and after the value on the -2 line must
    // be trimmed, as the second case below expects.
    QString file = dir.write("erc.txt", "[NetworkError]\r\n"
                                        "-1Parameter=Нет связи с устройством\r\n"
                                        "-2Parameter = с пробелами \r\n"
                                        "[HardwareSpecificError]\r\n"
                                        "-1Parameter=Аппаратная ошибка\r\n");
    struct Case {
        int group;
        int16_t number;
        const char* text;
    };
    // The last three cases show the fallbacks: a missing key or a missing section repeats the
    // section name, and group 9 has no name at all, which leaves only " : ".
    const Case cases[] = {
        {4, -1, "NetworkError : Нет связи с устройством"},
        {4, -2, "NetworkError : с пробелами"},
        {5, -1, "HardwareSpecificError : Аппаратная ошибка"},
        {4, -3, "NetworkError : NetworkError"}, // key missing
        {1, -1, "SessionError : SessionError"}, // section missing
        {9, -1, " : "},                         // no such group
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorStatusText(file, c.group, c.number), QString::fromUtf8(c.text))
            << c.group << " " << c.number;
}

TEST(ErrorTexts, MissingFileGivesTheSectionNameTwice) {
    test::TempDir dir;
    EXPECT_EQ(errorStatusText(dir.file("erc.txt"), 5, -3),
              "HardwareSpecificError : HardwareSpecificError");
    // The folder is passed with its trailing slash, and the path is that folder plus "erc.txt".
    EXPECT_EQ(errorFilePath("/opt/kordan/"), "/opt/kordan/erc.txt");
}

// The file shipped beside the program has a text of its own for every negative result
// the drivers return, in each group that can carry it.
TEST(ErrorTexts, ShippedFileCoversEveryErrorCode) {
    ASSERT_TRUE(QFile::exists(KORDAN_SHIPPED_ERC));
    // A text equal to "Name : Name" is the fallback, so any code that produces it has no entry of
    // its own in the shipped file.
    auto check = [](int group, auto codes) {
        for (int16_t code : codes) {
            QString text = errorStatusText(KORDAN_SHIPPED_ERC, group, code);
            QString name = errorSectionName(group);
            EXPECT_NE(text, name + " : " + name) << group << " " << code;
        }
    };
    check(SessionErrors, errc::SessionCodes);
    check(NetworkErrors, errc::NetworkCodes);
    check(HardwareErrors, errc::HardwareCodes);
}

} // namespace
} // namespace kordan::link
