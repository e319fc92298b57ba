#include "link/PortDetect.h"

#include "app/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <array>
#include <optional>

namespace kordan::link {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::canonical(p, ec);
    if (ec)
        return std::nullopt;
    return r;
}

// The COM numbers a kind of port has by default.
std::pair<int, int> ownRange(const std::string& name) {
    if (name.rfind("ttyUSB", 0) == 0)
        return {5, 12};
    if (name.rfind("ttyACM", 0) == 0)
        return {13, 16};
    return {5, 16};
}

class Naming {
public:
    Naming(const PortMap& settings, const SystemRoots& roots)
        : settings_(settings), roots_(roots) {}

    // 1. A COM number whose own setting leads to the port.
    int bySetting(const std::string& name) {
        const auto target = resolved(roots_.dev / name);
        if (!target)
            return 0;
        for (int c = PortMap::FirstPort; c <= PortMap::LastPort; ++c)
            if (settings_.overridden(c) && !taken_[c] && resolved(*settings_.path(c)) == target)
                return take(c);
        return 0;
    }

    // 2. The default COM number of the port, when no setting took it.
    int byDefault(const std::string& name) {
        for (int c = PortMap::FirstPort; c <= PortMap::LastPort; ++c)
            if (!settings_.overridden(c) && !taken_[c] && PortMap::defaultPath(c) == "/dev/" + name)
                return take(c);
        return 0;
    }

    // 3. A COM number nobody uses: no setting, nothing behind its default.
    int freeNumber(const std::string& name) {
        const auto [first, last] = ownRange(name);
        for (auto [from, to] :
             {std::pair{first, last}, std::pair{PortMap::FirstPort, PortMap::LastPort}})
            for (int c = from; c <= to; ++c)
                if (isFree(c))
                    return take(c);
        return 0;
    }

private:
    bool isFree(int c) const {
        if (settings_.overridden(c) || taken_[c])
            return false;
        std::error_code ec;
        const fs::path node = roots_.dev / fs::path(PortMap::defaultPath(c)).filename();
        return !fs::exists(fs::symlink_status(node, ec));
    }
    int take(int c) {
        taken_[c] = true;
        return c;
    }

    const PortMap& settings_;
    const SystemRoots& roots_;
    std::array<bool, PortMap::LastPort + 1> taken_{};
};

} // namespace

NamedPorts namePorts(const std::vector<FoundPort>& found, const PortMap& settings,
                     const SystemRoots& roots) {
    NamedPorts out;
    out.map = settings;
    Naming naming(settings, roots);
    std::vector<int> com(found.size(), 0);

    // Settings first, so that a default never takes a number a setting gives another port.
    for (size_t i = 0; i < found.size(); ++i)
        com[i] = naming.bySetting(found[i].name);
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundPort& p = found[i];
        if (com[i] != 0)
            continue;
        // Without a serial number the by-id name is that of every converter of the make,
        // and leads to whichever was plugged in last: nothing to pin a COM number to.
        const bool stable =
            p.kind == SerialKind::Usb && !p.stableLink.empty() && !p.usbSerial.empty();
        com[i] = naming.byDefault(p.name);
        if (com[i] == 0 && stable)
            com[i] = naming.freeNumber(p.name);
        if (com[i] == 0)
            continue;
        out.map.setPath(com[i], stable ? p.stableLink : (roots.dev / p.name).string());
        if (stable)
            out.pins.emplace_back(com[i], p.stableLink);
    }
    for (size_t i = 0; i < found.size(); ++i)
        out.names << (com[i] != 0 ? QStringLiteral("COM%1").arg(com[i])
                                  : QString::fromStdString(found[i].name));
    return out;
}

bool savePins(const QString& iniPath, const std::vector<PortPin>& pins) {
    if (pins.empty())
        return true;
    QFile in(iniPath);
    QByteArray bytes;
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        bytes = in.readAll();
    }
    IniFile ini(bytes);
    for (const auto& [com, path] : pins)
        ini.setValue(PortMap::Section, QStringLiteral("COM%1").arg(com),
                     QString::fromStdString(path));
    QSaveFile out(iniPath);
    return out.open(QIODevice::WriteOnly) && out.write(ini.bytes()) == ini.bytes().size() &&
           out.commit();
}

PortRating choosePort(ProgramState& state, PortRatingSteps& steps) {
    PortRating rating;
    const auto count = state.PortNames.size();
    state.PortIndex = count == 0 ? -1 : 0;
    rating.index = state.PortIndex;
    if (count < 2)
        return rating;

    int best = -1;
    for (int32_t i = 0; i < int32_t(count); ++i) {
        state.PortIndex = i;
        int score = 0;
        if (steps.doSession()) {
            score = 1;
            if (steps.doSetup()) {
                score = 2;
                if (steps.doReset())
                    score = 3;
            }
            steps.endSession();
        }
        rating.scores.push_back(score);
        // A later port must do strictly better to win.
        if (score > best) {
            best = score;
            rating.index = i;
        }
    }
    state.PortIndex = rating.index;
    return rating;
}

} // namespace kordan::link
