// Serial-port enumeration from sysfs and the names the ports get through the port map.
#include "link/PortScan.h"

#include "app/IniFile.h"
#include "link/PortDetect.h"
#include "link/SysfsFixture.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kordan::link {
namespace {

using test::SysfsFixture;

std::vector<std::string> namesOf(const std::vector<FoundPort>& found) {
    std::vector<std::string> names;
    for (const auto& p : found)
        names.push_back(p.name);
    return names;
}

TEST(PortScan, NothingWithoutSerialHardware) {
    SysfsFixture none; // not even a sys folder
    EXPECT_TRUE(scanSerialPorts(none.roots()).empty());

    SysfsFixture virtuals;
    virtuals.virtualTty("tty0");
    virtuals.virtualTty("ptmx");
    virtuals.phantomPort("ttyS0");
    virtuals.phantomPort("ttyS1");
    EXPECT_TRUE(scanSerialPorts(virtuals.roots()).empty());
}

TEST(PortScan, OneBuiltInPortOfEachKernelLayout) {
    for (bool serialBase : {true, false}) {
        SysfsFixture fx;
        fx.pnpPort("ttyS0", "00:05", "PNP0501", serialBase);
        const auto found = scanSerialPorts(fx.roots());
        ASSERT_EQ(found.size(), 1u) << serialBase;
        EXPECT_EQ(found[0].name, "ttyS0");
        EXPECT_EQ(found[0].kind, SerialKind::BuiltIn);
        EXPECT_EQ(found[0].pnpId, "PNP0501");
        EXPECT_TRUE(found[0].stableLink.empty());
    }
}

TEST(PortScan, EveryKindInAStableOrder) {
    SysfsFixture fx;
    // Made in a jumbled order: the result must not depend on the folder's order.
    fx.usbPort("ttyACM0", 0x2341, 0x0043, 4);
    fx.usbPort("ttyUSB10", 0x1a86, 0x7523, 5);
    fx.usbPort("ttyUSB1", 0x0557, 0x2008, 2);
    fx.phantomPort("ttyS3");
    fx.pciPort("ttyS4");
    fx.usbPort("ttyUSB0", 0x067b, 0x2303, 1);
    fx.pnpPort("ttyS1", "00:06", "PNP0500", false);
    fx.usbPort("ttyUSB2", 0x10c4, 0xea60, 3);
    fx.pnpPort("ttyS0", "00:05", "PNP0c02\nPNP0501");
    fx.virtualTty("tty1");
    fx.node("ttyUSB0");
    const auto stable =
        fx.byId("usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", "ttyUSB0");
    fx.byId("usb-dangling-port0", "ttyUSB9");

    const auto found = scanSerialPorts(fx.roots());
    EXPECT_EQ(namesOf(found),
              (std::vector<std::string>{"ttyS0", "ttyS1", "ttyS4", "ttyUSB0", "ttyUSB1", "ttyUSB2",
                                        "ttyUSB10", "ttyACM0"}));
    ASSERT_EQ(found.size(), 8u);
    EXPECT_EQ(found[0].pnpId, "PNP0501"); // among the ids the PNP device lists
    EXPECT_EQ(found[1].pnpId, "PNP0500");
    EXPECT_EQ(found[2].kind, SerialKind::BuiltIn);
    EXPECT_TRUE(found[2].pnpId.empty());
    const struct {
        size_t index;
        uint16_t vendor, product;
    } usb[] = {{3, 0x067b, 0x2303},
               {4, 0x0557, 0x2008},
               {5, 0x10c4, 0xea60},
               {6, 0x1a86, 0x7523},
               {7, 0x2341, 0x0043}};
    for (const auto& u : usb) {
        SCOPED_TRACE(found[u.index].name);
        EXPECT_EQ(found[u.index].kind, SerialKind::Usb);
        // The converter's own ids, not the hub's above it.
        EXPECT_EQ(found[u.index].vendorId, u.vendor);
        EXPECT_EQ(found[u.index].productId, u.product);
    }
    EXPECT_EQ(found[3].stableLink, stable.string());
    EXPECT_TRUE(found[4].stableLink.empty());
}

// The settings file of a test, with a [Ports] section of the lines given.
struct Named {
    SysfsFixture fx;
    NamedPorts name(const QByteArray& portsSection = {}) {
        return namePorts(scanSerialPorts(fx.roots()),
                         PortMap::fromIni(IniFile("[Ports]\n" + portsSection)), fx.roots());
    }
};

TEST(PortNaming, DefaultNumbersKernelNamesAndFreeNumbers) {
    Named n;
    n.fx.pnpPort("ttyS0", "00:05", "PNP0501");
    n.fx.pciPort("ttyS4");
    n.fx.usbPort("ttyUSB0", 0x067b, 0x2303, 1);
    n.fx.usbPort("ttyUSB9", 0x0557, 0x2008, 2);
    n.fx.usbPort("ttyUSB8", 0x10c4, 0xea60, 3);
    n.fx.usbPort("ttyACM1", 0x2341, 0x0043, 4);
    for (const char* tty : {"ttyS0", "ttyS4", "ttyUSB0", "ttyUSB9", "ttyUSB8", "ttyACM1"})
        n.fx.node(tty);
    n.fx.node("ttyUSB1"); // COM6 has a port behind it: not free
    const auto stable0 = n.fx.byId("usb-Prolific-port0", "ttyUSB0");
    const auto stable9 = n.fx.byId("usb-ATEN-port0", "ttyUSB9");

    const NamedPorts named = n.name();
    // ttyS4 and ttyUSB8 have no default number and no stable name: they keep the kernel's.
    EXPECT_EQ(named.names, QStringList({"COM1", "ttyS4", "COM5", "ttyUSB8", "COM7", "COM14"}));
    // Converters with a stable name are pinned to it: ttyUSB0 at its default COM5, ttyUSB9 at
    // the first free number of its range.
    EXPECT_EQ(named.pins, (std::vector<PortPin>{{5, stable0.string()}, {7, stable9.string()}}));
    EXPECT_EQ(named.map.path(5), stable0.string());
    EXPECT_EQ(named.map.path(7), stable9.string());
    EXPECT_EQ(named.map.path(1), (n.fx.dev() / "ttyS0").string());
    EXPECT_EQ(named.map.path(14), (n.fx.dev() / "ttyACM1").string());
}

TEST(PortNaming, SettingsComeBeforeDefaults) {
    Named n;
    n.fx.usbPort("ttyUSB0", 0x067b, 0x2303, 1);
    n.fx.usbPort("ttyUSB1", 0x0557, 0x2008, 2);
    n.fx.node("ttyUSB0");
    n.fx.node("ttyUSB1");
    const auto a = n.fx.byId("usb-A-port0", "ttyUSB0");
    const auto b = n.fx.byId("usb-B-port0", "ttyUSB1");

    // COM9 is set to lead to ttyUSB1; COM5, ttyUSB0's default, is set to an adapter that is
    // not plugged in, so ttyUSB0 may not take it and gets a free number (not COM6: there is a
    // port behind its default).
    const NamedPorts named =
        n.name("COM9=" + QByteArray::fromStdString(b.string()) + "\nCOM5=/nonexistent/usb-C\n");
    EXPECT_EQ(named.names, QStringList({"COM7", "COM9"}));
    EXPECT_EQ(named.pins, (std::vector<PortPin>{{7, a.string()}}));
    EXPECT_EQ(named.map.path(5), std::string("/nonexistent/usb-C"));
    EXPECT_EQ(named.map.path(9), b.string());
}

// Two converters of one make without serial numbers share one by-id name, which leads to
// whichever was plugged in last: pinning a COM number to it would hand the number from one
// converter to the other. They go by their kernel's names; one with a serial number beside
// them is pinned as ever.
TEST(PortNaming, ConvertersWithoutSerialNumberAreNotPinned) {
    Named n;
    n.fx.usbPort("ttyUSB0", 0x1a86, 0x7523, 1, "-");
    n.fx.usbPort("ttyUSB1", 0x1a86, 0x7523, 2, "-");
    n.fx.usbPort("ttyUSB2", 0x0403, 0x6001, 3, "A10K3XYZ");
    for (const char* tty : {"ttyUSB0", "ttyUSB1", "ttyUSB2"})
        n.fx.node(tty);
    n.fx.byId("usb-1a86_USB_Serial-if00-port0", "ttyUSB1"); // the last plugged in
    const auto ftdi = n.fx.byId("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "ttyUSB2");

    const auto found = scanSerialPorts(n.fx.roots());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1].usbSerial, "");
    EXPECT_EQ(found[2].usbSerial, "A10K3XYZ");

    const NamedPorts named = n.name();
    EXPECT_EQ(named.names, QStringList({"COM5", "COM6", "COM7"}));
    EXPECT_EQ(named.pins, (std::vector<PortPin>{{7, ftdi.string()}}));
    EXPECT_EQ(named.map.path(6), (n.fx.dev() / "ttyUSB1").string());
    EXPECT_EQ(named.map.path(7), ftdi.string());
}

TEST(PortNaming, PinnedConverterKeepsItsNumberWhenPluggedInElsewhere) {
    test::TempDir settings;
    const QString ini = settings.write("kordan.ini", "; mine\n[Port]\nIndex=-1\n");
    SysfsFixture first;
    first.usbPort("ttyUSB0", 0x067b, 0x2303, 1);
    first.node("ttyUSB0");
    first.byId("usb-Prolific-port0", "ttyUSB0");
    const NamedPorts before =
        namePorts(scanSerialPorts(first.roots()), PortMap::fromFile(ini), first.roots());
    ASSERT_EQ(before.names, QStringList({"COM5"}));
    ASSERT_TRUE(savePins(ini, before.pins));
    EXPECT_EQ(
        settings.read("kordan.ini"),
        "; mine\n[Port]\nIndex=-1\n[Ports]\nCOM5=" +
            QByteArray::fromStdString((first.dev() / "serial/by-id/usb-Prolific-port0").string()) +
            "\n");

    // Plugged in again as ttyUSB1, after another converter took ttyUSB0; the pin lives in
    // the first tree's dev/, so this tree's by-id link must lead to the same node.
    SysfsFixture again;
    again.usbPort("ttyUSB0", 0x10c4, 0xea60, 2);
    again.usbPort("ttyUSB1", 0x067b, 0x2303, 1);
    again.node("ttyUSB0");
    std::filesystem::create_directories(again.dev());
    std::filesystem::create_symlink(first.dev() / "ttyUSB0", again.dev() / "ttyUSB1");
    const NamedPorts after =
        namePorts(scanSerialPorts(again.roots()), PortMap::fromFile(ini), again.roots());
    // The pinned converter is COM5 still; the other one, without a stable name, has no
    // number to take: its default COM5 is pinned.
    EXPECT_EQ(after.names, QStringList({"ttyUSB0", "COM5"}));
    EXPECT_TRUE(after.pins.empty());
}

} // namespace
} // namespace kordan::link
