/*
 * Tests the main window's poll tick, TmrTimer, over a virtual reader. The checks cover the panel,
 * texts and buttons each device kind brings, clock and touch-counter readings, status texts after
 * a failed link step, clearing on an empty reader, a failed operation's log that outlives the
 * device, and choosing the port by hand or switching it off with the choice saved to kordan.ini.
 * The Reader fixture writes kordan.ini before the WindowSet reads it, plugs the VirtualBus into
 * the window's reader and marks the main store open. Tests put devices on the line and call
 * TmrTimer themselves rather than waiting for the timer. A last test goes through the real serial
 * driver to an external reader simulator process.
 */
#include "app/ProgramState.h"
#include "link/PortMap.h"
#include "link/SerialAdapter.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "sim/TimeSource.h"
#include "sim/VirtualBus.h"
#include "sim/VirtualLine.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "support/WidgetLookup.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/Windows.h"
#include "window/clock/PaintBox.h"
#include "window/link/TFPort.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using sim::DS1904;
using sim::DS1994;
using sim::DS1996;

// The main window on a virtual reader, the port given by hand as COM1.
struct Reader : ::testing::Test {
    void SetUp() override {
        // Russian locale so month names in the date labels come out as the expected Russian words.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Written before the WindowSet is built so the window starts on port index 0.
        dir.write("kordan.ini", "[Port]\nIndex=0\nHandle=1\n");
        windows = std::make_unique<WindowSet>(state, prompt, world.outside(dir.path()));
        FMain->reader().setLibrary(&bus);
        state.MainStoreOpen = true;
    }
    // Members are destroyed in reverse order, so bus would go before windows. Resetting windows
    // first ensures the window never outlives the bus its reader points to.
    void TearDown() override { windows.reset(); }

    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    test::TestWorld world; // the window's hooks call into it
    std::unique_ptr<WindowSet> windows;
    sim::ManualClock clock{1'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
};

TEST_F(Reader, EachKindShowsItsPanelTextsAndButtons) {
    struct Case {
        const char* name;
        std::function<void(sim::VirtualLine&, sim::TimeSource&)> put;
        int kind;
        const char* device;
        bool clockPanel, dsdPanel;
    };
    const Case cases[] = {
        {"mark", [](auto& l, auto&) { l.template emplace<sim::DS1990A>(0xA1B2ull); }, 1,
         "Электронная метка", false, false},
        {"clock with memory",
         [](auto& l, auto& t) { l.template emplace<DS1994>(0x77ull, t).setClock(3600); }, 2,
         "Синхрочасы с памятью", true, false},
        {"dsd",
         [](auto& l, auto&) {
             auto& d = l.template emplace<DS1996>(0x55ull);
             d.memory()[31] = 2; // two blocks
         },
         3, "Устройство сбора данных (УСД)", false, true},
        {"clock",
         [](auto& l, auto& t) {
             auto& d = l.template emplace<DS1904>(0x99ull, t);
             d.setControl(DS1904::Osc);
             d.setSeconds(7200);
         },
         4, "Синхрочасы", true, false},
    };
    // Each kind is put on an emptied line, and DeviceKind is zeroed, so each tick recognises a new
    // device.
    for (const Case& c : cases) {
        line.takeAll();
        c.put(line, clock);
        state.DeviceKind = 0; // as after an empty reader between two devices
        FMain->TmrTimer();
        EXPECT_EQ(state.DeviceKind, c.kind) << c.name;
        EXPECT_EQ(test::widget<QLabel>(FMain, "LDevice")->text(), QString::fromUtf8(c.device))
            << c.name;
        // The expected prefix has two spaces before the ROM text.
        EXPECT_TRUE(test::widget<QLabel>(FMain, "LPortStatus")
                        ->text()
                        .startsWith(QString::fromUtf8("Подключено устройство  DS")))
            << c.name << " " << test::widget<QLabel>(FMain, "LPortStatus")->text().toStdString();
        EXPECT_EQ(!test::widget<QWidget>(FMain, "PanelClock")->isHidden(), c.clockPanel) << c.name;
        EXPECT_EQ(!test::widget<QWidget>(FMain, "PanelDSD")->isHidden(), c.dsdPanel) << c.name;
        // The buttons of the panel shown (those of a hidden panel keep their state).
        if (c.clockPanel) {
            EXPECT_TRUE(test::widget<QToolButton>(FMain, "BStartClock")->isEnabled()) << c.name;
            EXPECT_TRUE(test::widget<QCheckBox>(FMain, "CBResetERD")->isEnabled()) << c.name;
        }
        if (c.dsdPanel) {
            EXPECT_TRUE(test::widget<QToolButton>(FMain, "BRead1996")->isEnabled()) << c.name;
            EXPECT_TRUE(test::widget<QToolButton>(FMain, "BFindMarks")->isEnabled()) << c.name;
        }
    }
}

TEST_F(Reader, ClockTimesAndTouchCounter) {
    auto& d = line.emplace<DS1994>(0x77ull, clock);
    // The clock counts seconds from 01.01.2010 00:00:00, so one day and 61 seconds reads as 02
    // January 2010 00:01:01.
    d.setClock(86400 + 61);
    auto regs = d.registers();
    regs[0x12] = 100; // touches: 100 of 128 is past 60 % and 80 %
    regs[0x16] = 0xAA;
    d.setRegisters(regs);
    // The PC clock label shows this fixed time and not the real one.
    world.now = QDateTime(QDate(2026, 12, 12), QTime(15, 0));
    FMain->TmrTimer();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDTClock")->text(),
              QString::fromUtf8("02 января 2010 00:01:01"));
    // The PC side shows the window's clock.
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDTPC")->text(),
              QString::fromUtf8("12 декабря 2026 15:00:00"));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LTouchCount")->text(), "100");
    // The touch count set in the register is the value shown on the progress bar.
    EXPECT_EQ(test::widget<QProgressBar>(FMain, "PrgrssMemClock")->value(), 100);
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BFindERD")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BClear1994")->isEnabled());
    EXPECT_TRUE(test::widget<QCheckBox>(FMain, "CBAutoFindERD")->isEnabled());
    // The faces were drawn by the tick: both boxes hold a picture.
    EXPECT_FALSE(test::widget<PaintBox>(FMain, "PntBx1")->picture().isNull());
    EXPECT_FALSE(test::widget<PaintBox>(FMain, "PntBx2")->picture().isNull());
}

TEST_F(Reader, WhatTheTicksLinkStepsSaidIsShownAndADeviceShownAfterIt) {
    const auto red = [] {
        return test::widget<QLabel>(FMain, "LPortStatus")->palette().color(QPalette::WindowText) ==
               QColor(Qt::red);
    };
    line.emplace<DS1996>(0x55ull);
    FMain->TmrTimer();
    ASSERT_EQ(state.DeviceKind, DeviceDsd);
    // The forced result 0 applies to one reset, so only this tick sees an empty reader.
    bus.force(sim::LibraryCall::TouchReset, 0); // the device is gone for one tick
    FMain->TmrTimer();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortStatus")->text(),
              QString::fromUtf8("Нет устройства в адаптере"));
    EXPECT_TRUE(red());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDevice")->text(), QString());
    EXPECT_EQ(state.DeviceKind, DeviceNone);

    // The next tick recognises the device again and the status colour returns from red.
    FMain->TmrTimer();
    EXPECT_TRUE(test::widget<QLabel>(FMain, "LPortStatus")
                    ->text()
                    .startsWith(QString::fromUtf8("Подключено устройство")))
        << test::widget<QLabel>(FMain, "LPortStatus")->text().toStdString();
    EXPECT_FALSE(red());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDevice")->text(),
              QString::fromUtf8("Устройство сбора данных (УСД)"));
}

TEST_F(Reader, EmptyReaderClearsLogsAndPanels) {
    // With this control value the tick shows the clock's time as unavailable and leaves
    // DeviceClockTime null.
    line.emplace<DS1904>(0x99ull, clock).setControl(DS1904::Osc | 0x20);
    FMain->TmrTimer();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDTClock")->text(), QString::fromUtf8("Недоступно"));
    EXPECT_TRUE(state.DeviceClockTime.isNull());
    // The logs are given text so the empty-reader tick can be seen clearing them.
    FMain->LogClock->title("Синхронизация");
    FMain->LogDSD->title("Загрузка");

    line.takeAll();
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, 0);
    EXPECT_TRUE(test::widget<QWidget>(FMain, "PanelClock")->isHidden());
    EXPECT_TRUE(test::widget<QWidget>(FMain, "PanelDSD")->isHidden());
    EXPECT_TRUE(test::widget<QLabel>(FMain, "LDevice")->text().isEmpty());
    EXPECT_TRUE(test::widget<QTextEdit>(FMain, "RELogClock")->toPlainText().isEmpty());
    EXPECT_TRUE(test::widget<QTextEdit>(FMain, "RELogDSD")->toPlainText().isEmpty());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortStatus")->text(),
              QString::fromUtf8("Нет устройства в адаптере"));
    EXPECT_EQ(state.DeviceBuffer[0], DS1904::Family); // the last ROM stays
}

// A device lifted in the middle of an operation: the log that says so stays readable, with its
// panel, while the reader is empty and while another kind of device lies on it, until the
// next operation clears it. Its buttons are off meanwhile.
TEST_F(Reader, AFailedOperationsLogOutlastsTheDevice) {
    FMain->OpenBase(true);
    // A DSD with one ERD's block of two events, at bytes 128 to 136.
    auto putDsd = [&] {
        const auto m = line.emplace<DS1996>(0x55ull).memory();
        // One block here, against two in the other tests.
        m[31] = 1;
        for (auto [at, byte] : {std::pair{0, 0x01},
                                {3, 0x40},
                                {4, 0x40},
                                {5, 0x04},
                                {128, 0x09},
                                {129, 0x01},
                                {132, 0x0A},
                                {133, 0x02}})
            m[size_t(at)] = uint8_t(byte);
    };
    auto putClock = [&] {
        line.emplace<DS1904>(0x99ull, clock).setControl(DS1904::Osc);
    };
    struct Case {
        const char* name;
        std::function<void()> put;
        std::function<void()> run;
        QWidget* panel;
        QTextEdit* log;
        QToolButton* button;
        std::function<void()> putOther; // a device of the other panel
        QWidget* otherPanel;
    };
    const Case cases[] = {
        {"dsd", putDsd, [] { FMain->BRead1996Click(); }, test::widget<QWidget>(FMain, "PanelDSD"),
         test::widget<QTextEdit>(FMain, "RELogDSD"), test::widget<QToolButton>(FMain, "BRead1996"),
         putClock, test::widget<QWidget>(FMain, "PanelClock")},
        {"clock", putClock, [] { FMain->BStartClockClick(); },
         test::widget<QWidget>(FMain, "PanelClock"), test::widget<QTextEdit>(FMain, "RELogClock"),
         test::widget<QToolButton>(FMain, "BStartClock"), putDsd,
         test::widget<QWidget>(FMain, "PanelDSD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty tick, then a tick with the device, so the device is freshly recognised and its
        // button is on.
        line.takeAll();
        FMain->TmrTimer();
        c.put();
        FMain->TmrTimer();
        ASSERT_TRUE(c.button->isEnabled());
        // The device leaves the line after 12 bytes of the operation, so it fails partway; -1 is
        // set right after, before any further tick.
        line.liftAfterBytes(12);
        c.run();
        line.liftAfterBytes(-1);
        const QString report = c.log->toPlainText();
        EXPECT_TRUE(report.contains(QString::fromUtf8("Операция"))) << report.toStdString();

        line.takeAll();
        // Several empty ticks show that the report does not fade after the first one.
        for (int i = 0; i < 3; ++i)
            FMain->TmrTimer();
        EXPECT_EQ(state.DeviceKind, 0);
        EXPECT_EQ(c.log->toPlainText(), report);
        EXPECT_FALSE(c.panel->isHidden());
        EXPECT_FALSE(c.button->isEnabled());

        // A device of the other kind opens its own panel, and the failed panel stays open beside
        // it.
        c.putOther();
        FMain->TmrTimer();
        EXPECT_FALSE(c.otherPanel->isHidden());
        EXPECT_FALSE(c.panel->isHidden());
        EXPECT_FALSE(c.button->isEnabled());
        EXPECT_EQ(c.log->toPlainText(), report);

        // The device back: its buttons come back, the report stays until the next operation.
        line.takeAll();
        FMain->TmrTimer();
        c.put();
        FMain->TmrTimer();
        EXPECT_TRUE(c.button->isEnabled());
        EXPECT_EQ(c.log->toPlainText(), report);
        // A successful run replaces the report, so the next empty tick hides the panel and clears
        // the log as usual.
        c.run();
        line.takeAll();
        FMain->TmrTimer();
        EXPECT_TRUE(c.panel->isHidden()) << c.log->toPlainText().toStdString();
        EXPECT_TRUE(c.log->toPlainText().isEmpty());
    }
}

TEST_F(Reader, PortChoiceByHandAndOff) {
    line.emplace<DS1994>(0x77ull, clock);
    // Activation opens the session and starts the poll, and the tick shows the clock panel.
    FMain->FormActivate();
    FMain->TmrTimer();
    ASSERT_TRUE(state.SessionOpen);
    ASSERT_FALSE(test::widget<QWidget>(FMain, "PanelClock")->isHidden());

    // Switching the port off closes the bus session, stops the timer and stores index -1, still as
    // a manual choice.
    FPort->check(FPort->RBPortOff);
    FMain->applyPortChoice();
    EXPECT_FALSE(bus.sessionOpen(state.SessionHandle));
    EXPECT_FALSE(state.SessionOpen);
    EXPECT_EQ(state.DeviceKind, 0);
    EXPECT_EQ(state.PortIndex, -1);
    EXPECT_TRUE(state.PortManual);
    EXPECT_FALSE(FMain->Tmr->isActive());
    EXPECT_TRUE(test::widget<QWidget>(FMain, "PanelClock")->isHidden());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(),
              QString::fromUtf8("Отключен (не используется)"));

    FPort->check(FPort->RBHandle);
    // A typed port number 5 becomes index 4, shown as COM5.
    FPort->EPortIndex->setText("5");
    ASSERT_TRUE(FPort->BApply->isEnabled());
    FMain->applyPortChoice();
    EXPECT_EQ(state.PortIndex, 4);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(), "COM5");
    EXPECT_TRUE(FMain->Tmr->isActive());
    // After applying, the dialog offers no apply again until something changes.
    EXPECT_FALSE(FPort->BApply->isEnabled()); // reopening offers no apply until a change

    FPort->check(FPort->RBPortOff);
    FMain->applyPortChoice();
    FMain->FormClose();
    // Closing the window writes the last choice, index -1, and keeps Handle=1.
    EXPECT_TRUE(dir.read("kordan.ini").startsWith("[Port]\nIndex=-1\nHandle=1\n"));
}

// The whole way a user's reader takes: the simulator on a pseudo-terminal, the serial driver,
// the poll. The test gives the ticks after each answer of the simulator, so nothing hangs on
// the timer's 800 ms.
TEST(ReaderSimulator, ThePollFollowsDevicesPlacedAndLifted) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    test::TempDir dir;
    dir.write("scenario.json", R"({"devices":[
        {"id":"clock","type":"DS1904","serial":"2B3C4D","clock":"now"},
        {"id":"gate","type":"DS1990A","serial":"A1B2"}]})");
    const QString link = dir.file("reader");
    QProcess sim;
    sim.start(KORDAN_SIM, {"--scenario", dir.file("scenario.json"), "--link", link, "--no-window"});
    // The simulator answers "ready" followed by the link path once the link exists; up to 10 s is
    // allowed.
    ASSERT_TRUE(sim.waitForReadyRead(10000)) << sim.readAllStandardError().toStdString();
    ASSERT_EQ(sim.readLine().trimmed(), "ready " + link.toUtf8());
    // Each command is one line, and its one-line reply is returned trimmed; a reply later than 10
    // s fails the expectation.
    auto command = [&](const char* line) {
        sim.write(QByteArray(line) + "\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim.canReadLine(); }, 10000));
        return sim.readLine().trimmed();
    };

    // Index 15 is COM16, and the [Ports] section maps COM16 to the simulator's link.
    dir.write("kordan.ini", "[Port]\nIndex=15\nHandle=1\n[Ports]\nCOM16=" + link.toUtf8() + "\n");
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet windows(state, prompt, dir.path());
    link::SerialAdapterOptions options;
    // Wider reply and detection budgets keep a slow machine from looking like a silent adapter.
    options.replyMargin = std::chrono::milliseconds(250); // a loaded machine is no silent adapter
    options.detectBudget = std::chrono::milliseconds(1000);
    link::SerialAdapter adapter(link::PortMap::fromFile(dir.file("kordan.ini")), options);
    FMain->reader().setLibrary(&adapter);
    FMain->FormActivate();
    ASSERT_TRUE(FMain->Tmr->isActive());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(), "COM16");
    // The timer is stopped so only the test's own ticks touch the link.
    FMain->Tmr->stop();

    // A set-up that a loaded machine slowed past its budget is done again by the next tick.
    for (int tick = 0; tick < 5 && !state.AdapterReady; ++tick)
        FMain->TmrTimer();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortStatus")->text(),
              QString::fromUtf8("Нет устройства в адаптере"));
    EXPECT_EQ(command("place clock"), "ok");
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, 4);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDevice")->text(), QString::fromUtf8("Синхрочасы"));
    EXPECT_FALSE(test::widget<QWidget>(FMain, "PanelClock")->isHidden());
    // The status ends with the scenario's serial, padded with zeros.
    EXPECT_TRUE(test::widget<QLabel>(FMain, "LPortStatus")->text().endsWith("00002B3C4D 24]"))
        << test::widget<QLabel>(FMain, "LPortStatus")->text().toStdString();
    EXPECT_FALSE(test::widget<QLabel>(FMain, "LDTClock")->text().isEmpty());

    EXPECT_EQ(command("lift"), "ok");
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, 0);
    EXPECT_TRUE(test::widget<QWidget>(FMain, "PanelClock")->isHidden());
    EXPECT_TRUE(test::widget<QLabel>(FMain, "LDevice")->text().isEmpty());

    EXPECT_EQ(command("place gate"), "ok");
    FMain->TmrTimer();
    EXPECT_EQ(state.DeviceKind, 1);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LDevice")->text(),
              QString::fromUtf8("Электронная метка"));

    EXPECT_EQ(command("quit"), "ok");
    // The simulator may already have exited after "quit"; either way it must end with code 0.
    EXPECT_TRUE(sim.state() == QProcess::NotRunning || sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
}

} // namespace
} // namespace kordan
