#include "link/PortScan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <tuple>

namespace kordan::link {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::optional<fs::path> resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::canonical(p, ec);
    if (ec)
        return std::nullopt;
    return r;
}

// The entries of a folder; none when it cannot be read.
std::vector<fs::path> entries(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    return out;
}

bool isUnder(const fs::path& p, const fs::path& root) {
    auto [rootEnd, pEnd] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return rootEnd == root.end();
}

uint16_t hexId(const fs::path& file) {
    const auto text = readLine(file);
    if (!text)
        return 0;
    try {
        return uint16_t(std::stoul(*text, nullptr, 16));
    } catch (...) {
        return 0;
    }
}

// The PNP id of a serial port among the ids a PNP device lists, one a line.
std::string serialPnpId(const fs::path& idFile) {
    std::ifstream in(idFile);
    std::string id;
    while (in >> id) {
        std::transform(id.begin(), id.end(), id.begin(), ::toupper);
        if (id == "PNP0500" || id == "PNP0501")
            return id;
    }
    return {};
}

// What lies behind the tty's device: walks up from the device towards the root of sysfs
// until a USB device (it has idVendor) or a PNP device (it has id) is met.
void classify(const fs::path& device, const fs::path& sysRoot, FoundPort& port, bool& usb) {
    fs::path dir = device;
    for (int depth = 0; depth < 16 && isUnder(dir, sysRoot) && dir != sysRoot; ++depth) {
        std::error_code ec;
        if (fs::exists(dir / "idVendor", ec)) {
            usb = true;
            port.vendorId = hexId(dir / "idVendor");
            port.productId = hexId(dir / "idProduct");
            port.usbSerial = readLine(dir / "serial").value_or(std::string());
            return;
        }
        if (fs::exists(dir / "id", ec)) {
            port.pnpId = serialPnpId(dir / "id");
            if (!port.pnpId.empty())
                return;
        }
        dir = dir.parent_path();
    }
}

// The kernel's UART type of a serial-core port; 0 (unknown) is a port without a UART.
int uartType(const fs::path& ttyDir) {
    const auto text = readLine(ttyDir / "type");
    if (!text)
        return 0;
    try {
        return std::stoi(*text);
    } catch (...) {
        return 0;
    }
}

std::string stableLinkTo(const fs::path& node, const fs::path& devRoot) {
    const auto target = resolved(node);
    if (!target)
        return {};
    std::vector<fs::path> links = entries(devRoot / "serial" / "by-id");
    std::sort(links.begin(), links.end());
    for (const auto& link : links)
        if (resolved(link) == target)
            return link.string();
    return {};
}

// Sort key: built-in before USB; ttyUSB before ttyACM before other converters; then the
// name's letters and its number.
auto orderKey(const FoundPort& p) {
    size_t digits = p.name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(p.name[digits - 1])))
        --digits;
    const std::string prefix = p.name.substr(0, digits);
    const long number =
        digits < p.name.size() ? std::strtol(p.name.c_str() + digits, nullptr, 10) : -1;
    const int family = p.kind == SerialKind::BuiltIn ? 0
                       : prefix == "ttyUSB"          ? 1
                       : prefix == "ttyACM"          ? 2
                                                     : 3;
    return std::make_tuple(family, prefix, number, p.name);
}

} // namespace

SystemRoots SystemRoots::under(const fs::path& root) {
    return {root / "sys", root / "dev"};
}

std::vector<FoundPort> scanSerialPorts(const SystemRoots& roots) {
    std::vector<FoundPort> found;
    const auto sysRoot = resolved(roots.sys);
    if (!sysRoot)
        return found;
    for (const fs::path& entry : entries(roots.sys / "class" / "tty")) {
        // Virtual terminals, pseudo-terminals and the console have no device behind them.
        const auto device = resolved(entry / "device");
        if (!device)
            continue;
        FoundPort port;
        port.name = entry.filename().string();
        bool usb = false;
        classify(*device, *sysRoot, port, usb);
        if (usb)
            port.kind = SerialKind::Usb;
        else if (port.pnpId.empty() && uartType(entry) == 0)
            continue; // a legacy ttyS the kernel keeps without a UART behind it
        port.stableLink = stableLinkTo(roots.dev / port.name, roots.dev);
        found.push_back(std::move(port));
    }
    std::sort(found.begin(), found.end(),
              [](const FoundPort& a, const FoundPort& b) { return orderKey(a) < orderKey(b); });
    return found;
}

} // namespace kordan::link
