/*
 * Maps COM numbers 1 to 16 to device paths, starting from fixed defaults and replacing them with
 * absolute paths found in the Ports section of a settings file. fromFile reads the file, fromIni
 * applies each accepted value through setPath, and overridden compares the stored path with
 * defaultPath. Separately, the Link section decides whether overdrive is allowed.
 */
#include "link/PortMap.h"

#include "app/IniFile.h"

#include <QFile>

namespace kordan::link {

namespace {

bool inRange(int com) {
    return com >= PortMap::FirstPort && com <= PortMap::LastPort;
}

} // namespace

PortMap::PortMap() {
    // COM n is stored at paths_[n - 1], so COM1 is index 0 and COM16 is index 15.
    for (int com = FirstPort; com <= LastPort; ++com)
        paths_[size_t(com - 1)] = defaultPath(com);
}

std::string PortMap::defaultPath(int com) {
    if (!inRange(com))
        return {};
    if (com <= 4)
        return "/dev/ttyS" + std::to_string(com - 1);
    // Example: COM6 fails com <= 4 but passes com <= 12, giving /dev/ttyUSB + (6 - 5) =
    // /dev/ttyUSB1.
    if (com <= 12)
        return "/dev/ttyUSB" + std::to_string(com - 5);
    return "/dev/ttyACM" + std::to_string(com - 13);
}

PortMap PortMap::fromIni(const IniFile& ini) {
    PortMap map;
    for (int com = FirstPort; com <= LastPort; ++com) {
        const auto value = ini.value(Section, QStringLiteral("COM%1").arg(com));
        // Only absolute paths: a relative one would depend on the working folder.
        if (value && value->startsWith(QLatin1Char('/')))
            map.setPath(com, value->toStdString());
    }
    return map;
}

PortMap PortMap::fromFile(const QString& iniPath) {
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return PortMap();
    return fromIni(IniFile(file.readAll()));
}

bool overdriveAllowed(const IniFile& ini) {
    const auto value = ini.value(LinkSection, QStringLiteral("Overdrive"));
    // Only a value that reads exactly 0 after trimming, such as " 0 ", turns overdrive off.
    return !value || value->trimmed() != QLatin1String("0");
}

bool overdriveAllowedInFile(const QString& iniPath) {
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return overdriveAllowed(IniFile(file.readAll()));
}

std::optional<std::string> PortMap::path(int com) const {
    if (!inRange(com))
        return std::nullopt;
    return paths_[size_t(com - 1)];
}

void PortMap::setPath(int com, const std::string& path) {
    if (inRange(com))
        paths_[size_t(com - 1)] = path;
}

bool PortMap::overridden(int com) const {
    // An override that names the default path again counts as not overridden.
    return inRange(com) && paths_[size_t(com - 1)] != defaultPath(com);
}

} // namespace kordan::link
