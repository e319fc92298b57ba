/*
 * Checks the table from COM numbers to device paths. The defaults are COM1–4 for ttyS0–3, COM5–12
 * for ttyUSB0–7 and COM13–16 for ttyACM0–3. The tests also cover overrides read from a [Ports]
 * section and keeping those overrides through the settings writer.
 */
#include "link/PortMap.h"

#include "app/IniFile.h"
#include "app/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kordan::link {
namespace {

TEST(PortMap, DefaultsCoverBuiltInUsbAndAcmPorts) {
    const struct {
        int com;
        const char* path;
    } cases[] = {
        {1, "/dev/ttyS0"},    {4, "/dev/ttyS3"},    {5, "/dev/ttyUSB0"},
        {12, "/dev/ttyUSB7"}, {13, "/dev/ttyACM0"}, {16, "/dev/ttyACM3"},
    };
    const PortMap map;
    for (const auto& c : cases)
        EXPECT_EQ(map.path(c.com), std::string(c.path)) << "COM" << c.com;
    // Numbers outside 1–16 have no default path.
    EXPECT_FALSE(map.path(0));
    EXPECT_FALSE(map.path(17));
    EXPECT_FALSE(map.path(-1));
}

// The section and key names match in any case, and the value is trimmed. Entries in other sections
// are ignored.
TEST(PortMap, PortsSectionOverridesSinglePorts) {
    const IniFile ini("[Kordan]\r\nCOM5=/dev/not-this\r\n"
                      "[ports]\r\nCOM5=/dev/serial/by-id/usb-Prolific-port0\r\n"
                      "com16 = /dev/ttyAMA0 \r\nCOM2=ttyS7\r\nCOM3=\r\nCOM40=/dev/x\r\n");
    const PortMap map = PortMap::fromIni(ini);
    EXPECT_EQ(map.path(5), std::string("/dev/serial/by-id/usb-Prolific-port0"));
    EXPECT_EQ(map.path(16), std::string("/dev/ttyAMA0"));
    // Not an absolute path, or empty: the default stays.
    EXPECT_EQ(map.path(2), std::string("/dev/ttyS1"));
    EXPECT_EQ(map.path(3), std::string("/dev/ttyS2"));
    EXPECT_EQ(map.path(6), std::string("/dev/ttyUSB1"));
}

// Writing the settings must leave the [Ports] section in place. A missing file falls back to the
// defaults, where COM7 is /dev/ttyUSB2.
TEST(PortMap, OverrideSurvivesTheSettingsWriter) {
    test::TempDir dir;
    const QString path = dir.write("kordan.ini", "[Ports]\nCOM7=/dev/serial/by-id/adapter\n");
    SettingsValues values;
    values.portIndex = 6;
    ASSERT_TRUE(writeSettings(path, values));
    EXPECT_EQ(PortMap::fromFile(path).path(7), std::string("/dev/serial/by-id/adapter"));
    EXPECT_EQ(PortMap::fromFile(dir.file("missing.ini")).path(7), std::string("/dev/ttyUSB2"));
}

} // namespace
} // namespace kordan::link
