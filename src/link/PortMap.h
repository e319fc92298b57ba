#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

namespace kordan {
class IniFile;
}

namespace kordan::link {

// Turns the COM numbers that the user interface and the settings keep (1 to 16) into the
// device paths of serial ports. Defaults: COM1-4 -> /dev/ttyS0-3, COM5-12 -> /dev/ttyUSB0-7,
// COM13-16 -> /dev/ttyACM0-3. Section [Ports] of kordan.ini may override any of them with
// lines like "COM5=/dev/serial/by-id/usb-Prolific_...-port0"; a value that is not an absolute
// path is ignored and the default stays.
class PortMap {
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 16;
    static constexpr const char* Section = "Ports";

    PortMap(); // the defaults

    static PortMap fromIni(const IniFile& ini);
    // Reads the settings file; a missing or unreadable file gives the defaults.
    static PortMap fromFile(const QString& iniPath);

    static std::string defaultPath(int com);

    // The device path of COM com, or nothing when com lies outside 1 to 16.
    std::optional<std::string> path(int com) const;
    void setPath(int com, const std::string& path);
    // The port leads elsewhere than its default.
    bool overridden(int com) const;

private:
    std::array<std::string, LastPort> paths_;
};

// Section [Link] of kordan.ini: "Overdrive=0" keeps every device at standard speed (a reader
// line too long for overdrive); anything else, or no such line, allows overdrive.
constexpr const char* LinkSection = "Link";
bool overdriveAllowed(const IniFile& ini);
// Reads the settings file; a missing or unreadable file allows overdrive.
bool overdriveAllowedInFile(const QString& iniPath);

} // namespace kordan::link
