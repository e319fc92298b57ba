// The main window's poll against the simulated reader and the devices of scenarios, in the
// same process. The test gives the ticks and moves the simulator's clock itself, so no
// assertion hangs on the 800 ms timer or on the 1.2 s pause of a swap.
#include "link/SerialAdapter.h"
#include "sim/TimeSource.h"
#include "sim/VirtualBus.h"
#include "sim/app/ReaderSim.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using namespace std::chrono_literals;

TEST(ReaderSimWindow, ThePollSeesTheEmptyReaderOfASwap) {
    test::TempDir dir;
    sim::ManualClock clock;
    sim::ScenarioResult loaded = sim::parseScenario(R"({"devices":[
        {"id":"gate","type":"DS1990A","serial":"A1B2"},
        {"id":"clock","type":"DS1904","serial":"2B3C4D","clock":"now"}]})",
                                                    ".", QDateTime::currentDateTime(), &clock);
    ASSERT_TRUE(loaded.error.isEmpty());
    sim::ReaderSim reader(std::move(loaded.scenario), clock);
    const QString link = dir.file("reader");
    ASSERT_TRUE(reader.start(link).isEmpty());

    dir.write("kordan.ini", "[Port]\nIndex=15\nHandle=1\n[Ports]\nCOM16=" + link.toUtf8() + "\n");
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet windows(state, prompt, dir.path());
    link::SerialAdapterOptions options;
    options.replyMargin = 250ms; // a loaded machine must not pass for a silent adapter
    options.detectBudget = 1000ms;
    link::SerialAdapter adapter(link::PortMap::fromFile(dir.file("kordan.ini")), options);
    FMain->reader().setLibrary(&adapter);
    FMain->FormActivate();
    FMain->Tmr->stop(); // the test gives the ticks

    FMain->TmrTimer();
    EXPECT_EQ(FMain->LPortStatus->text(), QString::fromUtf8("Нет устройства в адаптере"));
    EXPECT_TRUE(reader.place("gate").isEmpty());
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, DeviceMark);

    // The swap: the gate comes off at once, the clock goes on after the pause.
    EXPECT_TRUE(reader.place("clock").isEmpty());
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, DeviceNone);
    EXPECT_TRUE(FMain->LDevice->text().isEmpty());
    clock.advanceSeconds(1.1);
    EXPECT_FALSE(reader.settle());
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, DeviceNone);
    clock.advanceSeconds(0.1);
    EXPECT_TRUE(reader.settle());
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, DeviceClock);
    EXPECT_EQ(FMain->LDevice->text(), QString::fromUtf8("Синхрочасы"));
    EXPECT_TRUE(FMain->LPortStatus->text().endsWith("00002B3C4D 24]"))
        << FMain->LPortStatus->text().toStdString();
}

// The faults a scenario can describe, as the program's poll shows them.
TEST(ScenarioFaults, ThePollShowsThemAsTheProgramWould) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString noDevice = QString::fromUtf8("Нет устройства в адаптере");
    struct Case {
        const char* device;
        int32_t kind;
        QString status; // the whole status line, or empty: not looked at
        QString clock;  // LDTClock, or empty: not looked at
    } cases[] = {
        {R"({"id":"x","type":"other","family":"10","serial":"1"})", DeviceNone, noDevice, {}},
        {R"({"id":"x","type":"DS1990A","serial":"A1B2","crc":"00"})", DeviceNone, noDevice, {}},
        {R"({"id":"x","type":"short"})",
         DeviceNone,
         QString::fromUtf8("Линия связи закорочена"),
         {}},
        {R"({"id":"x","type":"DS1990A","serial":"A1B2","alarm":true})",
         DeviceNone,
         QString::fromUtf8("Аварийный импульс присутствия в адаптере"),
         {}},
        {R"({"id":"x","type":"DS1904","serial":"6","control":"2C"})",
         DeviceClock,
         {},
         QString::fromUtf8("Недоступно")},
        {R"({"id":"x","type":"DS1904","serial":"6","clock":"2009-12-31 23:00:00"})",
         DeviceClock,
         {},
         QString::fromUtf8("31 декабря 2009 23:00:00")},
        {R"({"id":"x","type":"DS1994","serial":"7","registers":
            "00 00 00 3C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 10 00 00 00 00 00 00 00"})",
         DeviceClockMemory,
         {},
         QString::fromUtf8("01 января 2010 00:01:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        test::TempDir dir;
        sim::ManualClock time; // the devices' clocks stand still
        sim::ScenarioResult loaded =
            sim::parseScenario(QByteArray(R"({"devices":[)") + c.device + "]}", ".",
                               QDateTime::currentDateTime(), &time);
        ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
        sim::VirtualLine line;
        sim::VirtualBus bus(line);
        ProgramState state;
        test::RecordingPrompt prompt;
        WindowSet windows(state, prompt, dir.path());
        FMain->reader().setLibrary(&bus);
        state.PortManual = true;
        state.PortIndex = 0;
        FMain->TmrTimer();
        ASSERT_EQ(FMain->LPortStatus->text(), noDevice);
        line.put(std::move(loaded.scenario.devices.at(0).device));
        FMain->TmrTimer();
        EXPECT_EQ(state.DeviceKind, c.kind);
        if (c.kind == DeviceNone) {
            EXPECT_TRUE(FMain->LDevice->text().isEmpty());
        }
        if (!c.status.isEmpty()) {
            EXPECT_EQ(FMain->LPortStatus->text(), c.status);
        }
        if (!c.clock.isEmpty()) {
            EXPECT_EQ(FMain->LDTClock->text(), c.clock);
        }
        if (c.kind == DeviceClockMemory) {
            EXPECT_EQ(FMain->LTouchCount->text(), "5");
            EXPECT_FALSE(FMain->BFindERD->isEnabled()) << "not initialised (no 0xAA)";
        }
        FMain->reader().setLibrary(nullptr);
    }
}

} // namespace
} // namespace kordan
