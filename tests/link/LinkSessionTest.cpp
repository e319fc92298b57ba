/*
 * Checks how the session layer turns the port choice into a COM number and how it turns the
 * results of session start, adapter setup and bus reset into a LinkStep with its message, red flag
 * and device-drop flag. The calls go to a virtual bus wrapped in a call recorder, so the tests can
 * force a result on a call and count the calls. Some texts come from kordan.ini and erc.txt in
 * ExeDir, which the tests write into a temporary directory.
 */
#include "link/LinkSession.h"

#include "link/ErrorCodes.h"
#include "sim/CallRecorder.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kordan::link {
namespace {

// An index of -1 gives no port in either mode. In manual mode the number is index + 1. In detected
// mode the digits after "COM" in the chosen name give the number, and anything unparsable or out
// of the list gives 0.
TEST(LinkSession, PortNumberFromTheChoice) {
    const QStringList names{"COM3", "COM12", "COMX", "ttyUSB0", "COM0"};
    struct Case {
        bool manual;
        int32_t index;
        std::optional<int> port;
    };
    const Case cases[] = {
        {true, -1, std::nullopt},
        {false, -1, std::nullopt}, // switched off
        {true, 0, 1},
        {true, 15, 16}, // COM number minus 1
        {false, 0, 3},
        {false, 1, 12}, // detected names
        {false, 2, 0},
        {false, 3, 0}, // not a number after "COM"
        {false, 4, 0},
        {false, 5, 0}, // COM0; past the list
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionPortNumber(c.manual, c.index, names), c.port)
            << c.manual << " " << c.index;
}

// In manual mode PortIndex 2 means COM3. ExeDir starts at a directory that does not exist, and
// later steps point it at a temporary one.
struct Link : ::testing::Test {
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
    sim::CallRecorder calls{bus};
    ProgramState state;

    Link() {
        state.PortManual = true;
        state.PortIndex = 2;
        state.AdapterReady = true;
        state.ExeDir = "/nonexistent/";
    }
};

// The port is switched off, so the step fails silently. It clears AdapterReady, leaves the old
// handle alone and records no library call.
TEST_F(Link, SwitchedOffPortMakesNoCall) {
    state.PortIndex = -1;
    state.SessionHandle = 77;
    LinkStep step = startSession(&calls, state);
    EXPECT_FALSE(step.ok);
    EXPECT_FALSE(step.red);
    EXPECT_FALSE(step.text);
    EXPECT_FALSE(state.AdapterReady);
    EXPECT_EQ(state.SessionHandle, 77);
    EXPECT_TRUE(calls.records().empty());
}

TEST_F(Link, SessionStartResults) {
    LinkStep ok = startSession(&calls, state);
    EXPECT_TRUE(ok.ok);
    EXPECT_TRUE(bus.sessionOpen(state.SessionHandle));
    EXPECT_FALSE(ok.text);

    // An unavailable port resets the handle to 0 and drops the device.
    bus.setPortAvailable(3, false); // PortIndex 2 is COM3
    LinkStep off = startSession(&calls, state);
    EXPECT_FALSE(off.ok);
    EXPECT_EQ(state.SessionHandle, 0);
    EXPECT_EQ(off.text, portUnavailableText());
    EXPECT_TRUE(off.red && off.dropDevice);

    // The denied-access text names the default device of COM3, /dev/ttyS2. The detail adds both
    // names and the dialout hint, and the device stays.
    bus.force(sim::LibraryCall::StartSession, errc::PortAccessDenied);
    LinkStep denied = startSession(&calls, state);
    EXPECT_EQ(state.SessionHandle, errc::PortAccessDenied); // kept, also when it failed
    EXPECT_EQ(denied.text, "Нет доступа к /dev/ttyS2: нужна группа dialout");
    ASSERT_TRUE(denied.detail);
    EXPECT_TRUE(denied.detail->contains("COM3 (/dev/ttyS2)")) << denied.detail->toStdString();
    EXPECT_TRUE(denied.detail->contains("dialout"));
    EXPECT_TRUE(denied.red);
    EXPECT_FALSE(denied.dropDevice);

    // The device the port leads to, also when [Ports] leads it elsewhere.
    test::TempDir dir;
    dir.write("kordan.ini", "[Ports]\nCOM3=/dev/serial/by-id/usb-FTDI-if00\n");
    state.ExeDir = dir.path() + "/";
    bus.force(sim::LibraryCall::StartSession, errc::PortAccessDenied);
    EXPECT_EQ(startSession(&calls, state).text,
              "Нет доступа к /dev/serial/by-id/usb-FTDI-if00: нужна группа dialout");

    // A handle whose low 16 bits are a negative number reports that number.
    dir.write("erc.txt", "[SessionError]\n-13Parameter=busy\n");
    state.ExeDir = dir.path() + "/";
    // 0xFFF3 as a signed 16-bit number is -13. That matches the key "-13Parameter" in erc.txt and
    // selects its text.
    bus.force(sim::LibraryCall::StartSession, int(0xFFF0FFF3));
    EXPECT_EQ(startSession(&calls, state).text, "SessionError : busy");

    // In detected mode, a name with no usable COM number gets its text before any call. The count
    // check below proves that StartSession is not called.
    state.PortManual = false;
    state.PortNames = {"COMX"};
    state.PortIndex = 0;
    int before = calls.count(sim::LibraryCall::StartSession);
    EXPECT_EQ(startSession(&calls, state).text, portUnavailableText());
    // A detected port that goes by the kernel's name: the text says how to give it a number.
    state.PortNames = {"ttyS4"};
    EXPECT_EQ(startSession(&calls, state).text,
              "Порту ttyS4 не назначен номер COM: назначьте его в разделе [Ports] файла "
              "kordan.ini");
    EXPECT_EQ(calls.count(sim::LibraryCall::StartSession), before);
}

// Result codes 0, 2 and 3 have texts for both setup and reset. Code 4 has a text only for setup,
// and code 5 only for reset. Any other failure, such as 6 or 200, gives no text, but each failure
// is red and drops the device.
TEST_F(Link, SetupAndResetResultsAndTheirTexts) {
    state.SessionHandle = bus.startSession(1);
    struct Case {
        int result;
        std::optional<QString> setupText, resetText;
    };
    const Case cases[] = {
        {0, "Ошибка инициализации адаптера", "Нет устройства в адаптере"},
        {2, "Инициализация прошла успешно, но линия закорочена",
         "Аварийный импульс присутствия в адаптере"},
        {3, "Адаптер не подключен", "Линия связи закорочена"},
        {4, "Функция TMSetup не поддерживается", std::nullopt},
        {5, std::nullopt, "Функция TMTouchReset не поддерживается"},
        {6, std::nullopt, std::nullopt},
        {200, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        bus.force(sim::LibraryCall::Setup, c.result);
        LinkStep s = setupAdapter(&calls, state);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.text, c.setupText);
        EXPECT_TRUE(s.red && s.dropDevice);
        bus.force(sim::LibraryCall::TouchReset, c.result);
        LinkStep r = resetBus(&calls, state);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, c.resetText);
        EXPECT_TRUE(r.red && r.dropDevice);
    }

    // A library error code gets its error-file text instead, and the device is kept.
    bus.force(sim::LibraryCall::Setup, errc::NoAnswer);
    LinkStep e = setupAdapter(&calls, state);
    EXPECT_EQ(e.text, "HardwareSpecificError : HardwareSpecificError");
    EXPECT_FALSE(e.dropDevice);

    // With nothing forced, setup succeeds. Reset then fails until a device sits on the line.
    EXPECT_TRUE(setupAdapter(&calls, state).ok);
    EXPECT_FALSE(resetBus(&calls, state).ok); // empty reader
    line.emplace<sim::DS1996>(1);
    LinkStep present = resetBus(&calls, state);
    EXPECT_TRUE(present.ok);
    EXPECT_FALSE(present.text);
}

// Each half is laid out low byte first, and the first argument fills bytes 0 to 3. So 0x003C5A01
// gives 01 5A 3C 00, and 0x66000000 gives 00 00 00 66.
TEST(LinkSessionRom, RomBytesFromTheHalvesOfTheNumber) {
    EXPECT_EQ(romBytes(0x003C5A01, 0x66000000),
              (std::array<uint8_t, 8>{0x01, 0x5A, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x66}));
}

} // namespace
} // namespace kordan::link
