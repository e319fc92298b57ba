#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The serial ports this computer has, as the kernel lists them in sysfs.
namespace kordan::link {

// Where the scan looks: the kernel's sysfs and the device folder. A test points both into
// a folder laid out like a system root.
struct SystemRoots {
    std::filesystem::path sys = "/sys";
    std::filesystem::path dev = "/dev";

    // root/sys and root/dev; "/" gives the real system.
    static SystemRoots under(const std::filesystem::path& root);
};

enum class SerialKind {
    BuiltIn, // a UART of the computer itself, or of a card in it
    Usb,     // a USB serial converter (ttyUSB, ttyACM, ...)
};

struct FoundPort {
    std::string name; // the kernel's name: ttyS0, ttyUSB0, ttyACM0
    SerialKind kind = SerialKind::BuiltIn;
    std::string pnpId;      // PNP0500 or PNP0501 where the firmware describes the UART
    uint16_t vendorId = 0;  // USB converters: the USB device's ids
    uint16_t productId = 0; //
    // The USB device's serial number; empty when it has none.
    std::string usbSerial;
    // A name under dev/serial/by-id that leads to the port. It stays the same when the
    // converter is plugged in again elsewhere, and tells it from others of its make only
    // when the converter has a serial number. Empty when there is none.
    std::string stableLink;
};

// Every tty with real hardware behind it: built-in UARTs (by their firmware id PNP0500 or
// PNP0501, or a known UART type; the legacy ttyS entries the kernel keeps without a UART
// are left out) and USB serial converters of any make. Built-in ports come first, then the
// converters (ttyUSB before ttyACM), each in the order of their numbers.
std::vector<FoundPort> scanSerialPorts(const SystemRoots& roots);

} // namespace kordan::link
