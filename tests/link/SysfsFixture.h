#pragma once

#include "link/PortScan.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kordan::test {

// A folder laid out like a system root: sys/ as the kernel shows serial ports (devices under
// sys/devices, links in sys/class/tty) and dev/ with device nodes and by-id links.
class SysfsFixture {
public:
    using path = std::filesystem::path;

    path root() const { return dir_.path().toStdString(); }
    link::SystemRoots roots() const { return link::SystemRoots::under(root()); }
    path sys() const { return root() / "sys"; }
    path dev() const { return root() / "dev"; }

    // A UART of the firmware's PNP table. The newer kernels put a serial-base controller and
    // port between the PNP device and the tty; older ones link the tty to the PNP device.
    void pnpPort(const std::string& tty, const std::string& pnp, const std::string& id,
                 bool serialBase = true) {
        path device = sys() / "devices/pnp0" / pnp;
        file(device / "id", id + "\n");
        if (serialBase)
            device = device / (pnp + ":0") / (pnp + ":0.0");
        ttyUnder(device, tty, "4");
    }
    // A legacy ttyS without a UART behind it.
    void phantomPort(const std::string& tty) {
        ttyUnder(sys() / "devices/platform/serial8250", tty, "0");
    }
    // A UART on a PCI card: no PNP id, a UART type.
    void pciPort(const std::string& tty) {
        ttyUnder(sys() / "devices/pci0000:00/0000:00:1c.0", tty, "4");
    }
    // A USB converter: USB device (ids, serial number) / interface / usb-serial port / tty.
    // ttyACM ttys hang off the interface directly. serial "-" gives a converter without a
    // serial number; empty, one made of the USB port.
    void usbPort(const std::string& tty, uint16_t vendor, uint16_t product, int usbPort,
                 const std::string& serial = {}) {
        const path hub = sys() / "devices/pci0000:00/0000:00:14.0/usb1";
        file(hub / "idVendor", "1d6b\n");
        file(hub / "idProduct", "0002\n");
        const std::string name = "1-" + std::to_string(usbPort);
        const path usb = hub / name;
        file(usb / "idVendor", hex(vendor));
        file(usb / "idProduct", hex(product));
        if (serial != "-")
            file(usb / "serial", (serial.empty() ? "SN" + std::to_string(usbPort) : serial) + "\n");
        path device = usb / (name + ":1.0");
        if (tty.rfind("ttyACM", 0) != 0)
            device = device / tty;
        ttyUnder(device, tty, "");
    }
    // A virtual terminal: no device behind it.
    void virtualTty(const std::string& tty) {
        const path dir = sys() / "devices/virtual/tty" / tty;
        file(dir / "dev", "4:1\n");
        classLink(dir, tty);
    }
    // dev/<tty>: a plain file, or a link to target (a pseudo-terminal in window tests).
    void node(const std::string& tty, const std::string& target = {}) {
        std::filesystem::create_directories(dev());
        if (target.empty())
            file(dev() / tty, "");
        else
            std::filesystem::create_symlink(target, dev() / tty);
    }
    // dev/serial/by-id/<name> leading to dev/<tty>.
    path byId(const std::string& name, const std::string& tty) {
        const path dir = dev() / "serial/by-id";
        std::filesystem::create_directories(dir);
        std::filesystem::create_symlink("../../" + tty, dir / name);
        return dir / name;
    }

    static void file(const path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

private:
    static std::string hex(uint16_t v) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x\n", v);
        return text;
    }
    void ttyUnder(const path& device, const std::string& tty, const std::string& type) {
        const path dir = device / "tty" / tty;
        std::filesystem::create_directories(dir);
        std::filesystem::create_directory_symlink(std::filesystem::relative(device, dir),
                                                  dir / "device");
        if (!type.empty())
            file(dir / "type", type + "\n");
        classLink(dir, tty);
    }
    void classLink(const path& dir, const std::string& tty) {
        const path cls = sys() / "class/tty";
        std::filesystem::create_directories(cls);
        std::filesystem::create_directory_symlink(std::filesystem::relative(dir, cls), cls / tty);
    }

    TempDir dir_;
};

} // namespace kordan::test
