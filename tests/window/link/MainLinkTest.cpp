/*
 * Tests how the main window's link steps DoSession, DoSetup and DoReset, and ShowErrorStatus,
 * report on the LPortStatus label. Each test drives a VirtualBus over a VirtualLine plugged into
 * the window's reader. fresh() puts the window back to its state after a tick that showed a DSD,
 * so a check can tell whether a failure changed the text, turned it red, and kept or dropped the
 * recognised device. Error texts come from erc.txt in the program folder, copied from the shipped
 * file by tests that need it; without it the raw section names are shown.
 */
#include "link/ErrorCodes.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace kordan {
namespace {

// The main window over a scratch program folder, its link on a virtual bus->
struct Window : ::testing::Test {
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    std::unique_ptr<WindowSet> windows;
    // The owners hold the simulated line and bus, and line and bus are plain pointers for the
    // tests' use; fresh() replaces all four together.
    std::unique_ptr<sim::VirtualLine> lineOwner;
    std::unique_ptr<sim::VirtualBus> busOwner;
    sim::VirtualLine* line = nullptr;
    sim::VirtualBus* bus = nullptr;
    TFMain* w = nullptr;

    void SetUp() override {
        // w is taken from FMain once the WindowSet has built the windows over the scratch folder.
        windows = std::make_unique<WindowSet>(state, prompt, dir.path());
        w = FMain;
        fresh();
    }
    // A new reader and adapter, and the window as a tick that showed a DSD left it.
    void fresh() {
        lineOwner = std::make_unique<sim::VirtualLine>();
        busOwner = std::make_unique<sim::VirtualBus>(*lineOwner);
        line = lineOwner.get();
        bus = busOwner.get();
        // The reader's library calls now go to the simulated bus rather than to a real adapter.
        w->reader().setLibrary(bus);
        state.PortManual = true;
        state.PortIndex = 0;
        state.DeviceKind = DeviceDsd;
        // The marker texts "before" and "device" let a test see whether a step rewrote the status
        // or cleared the device label.
        test::widget<QLabel>(w, "LPortStatus")->setText("before");
        test::widget<QLabel>(w, "LPortStatus")->setPalette(w->palette()); // the window text colour
        test::widget<QLabel>(w, "LDevice")->setText("device");
        // Removed so that a case without shipErrorTexts sees the raw section names, and so the
        // next copy can succeed.
        QFile::remove(dir.file("erc.txt"));
    }
    // QFile::copy does not overwrite an existing file, which is why fresh() deletes erc.txt first.
    void shipErrorTexts() { ASSERT_TRUE(QFile::copy(KORDAN_SHIPPED_ERC, dir.file("erc.txt"))); }
    // True only when the label's window-text colour is exactly Qt::red; fresh() resets it to the
    // window's palette.
    bool red() const {
        return test::widget<QLabel>(w, "LPortStatus")->palette().color(QPalette::WindowText) ==
               QColor(Qt::red);
    }
    // The session must open before setup or reset can be tried; a failed assert returns only from
    // this helper.
    void openSession() { ASSERT_TRUE(w->DoSession()); }
    // The failure leaves the device recognised or drops it.
    void expectDevice(bool kept) {
        EXPECT_EQ(test::widget<QLabel>(w, "LDevice")->text(), kept ? "device" : "");
        EXPECT_EQ(state.DeviceKind, kept ? DeviceDsd : DeviceNone);
    }
};

// A situation of the adapter or the reader, the status text it leaves, and whether the
// device stays recognised.
struct StatusCase {
    std::function<void()> arrange;
    const char* text;
    bool kept;
};

TEST_F(Window, DoSessionOpensASessionAndShowsNothing) {
    EXPECT_TRUE(w->DoSession());
    // A handle above zero marks the opened session; success writes nothing to the status.
    EXPECT_GT(state.SessionHandle, 0);
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), "before");
    EXPECT_FALSE(red());
    expectDevice(true);
}

TEST_F(Window, DoSessionWithThePortSwitchedOffLeavesEverything) {
    // Port index -1 is the port switched off: DoSession fails without calling StartSession, clears
    // AdapterReady and leaves the status alone.
    state.PortIndex = -1;
    state.AdapterReady = true;
    EXPECT_FALSE(w->DoSession());
    EXPECT_FALSE(state.AdapterReady);
    EXPECT_EQ(bus->calls(sim::LibraryCall::StartSession), 0);
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), "before");
    EXPECT_FALSE(red());
    expectDevice(true);
}

TEST_F(Window, DoSessionOnAnUnavailablePortSaysSoInRed) {
    // Port index 0 is port number 1, the number being the index plus one.
    bus->setPortAvailable(1, false);
    EXPECT_FALSE(w->DoSession());
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(),
              "Ошибка открытия порта. Порт недоступен");
    EXPECT_TRUE(red());
    expectDevice(false);
}

TEST_F(Window, DoSessionErrorGoesThroughTheErrorTexts) {
    shipErrorTexts();
    bus->force(sim::LibraryCall::StartSession, link::errc::PortBusy);
    EXPECT_FALSE(w->DoSession());
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(),
              "SessionError : Порт занят другой программой");
    EXPECT_TRUE(red());
    expectDevice(true);
}

// A port the user may not open: the status line says, in its room at the window's default
// size, which device and what to do; its tooltip tells the whole of it, and only while
// that text is shown.
TEST_F(Window, PortAccessDeniedNamesTheDeviceAndTheCure) {
    shipErrorTexts();
    // Shown and laid out, so the label has the width it has at the window's default size before
    // the text's width is compared with it.
    w->show();
    QApplication::processEvents();
    bus->force(sim::LibraryCall::StartSession, link::errc::PortAccessDenied);
    EXPECT_FALSE(w->DoSession());
    const QString text = test::widget<QLabel>(w, "LPortStatus")->text();
    EXPECT_TRUE(text.startsWith("Нет доступа к /dev/")) << text.toStdString();
    EXPECT_TRUE(text.contains("dialout"));
    EXPECT_LE(QFontMetrics(test::widget<QLabel>(w, "LPortStatus")->font()).horizontalAdvance(text),
              test::widget<QLabel>(w, "LPortStatus")->contentsRect().width());
    EXPECT_TRUE(red());
    test::widget<QLabel>(w, "LPortStatus")->grab(); // painting sets the tooltip
    const QString tip = test::widget<QLabel>(w, "LPortStatus")->toolTip();
    EXPECT_TRUE(tip.contains("sudo adduser") && tip.contains("войдите в систему заново"))
        << tip.toStdString();

    // Any other text clears the long tooltip at the next paint.
    test::widget<QLabel>(w, "LPortStatus")->setText("Адаптер не отвечает");
    test::widget<QLabel>(w, "LPortStatus")->grab();
    EXPECT_FALSE(test::widget<QLabel>(w, "LPortStatus")->toolTip().contains("dialout"));
}

// What the line and the adapter do reaches the status line; the texts of every result code
// are the link core's table.
TEST_F(Window, DoSetupStatusTexts) {
    const StatusCase cases[] = {
        {[&] { bus->setSetupFails(true); }, "Ошибка инициализации адаптера", false},
        {[&] { line->setShorted(true); }, "Инициализация прошла успешно, но линия закорочена",
         false},
        {[&] { bus->setAdapterConnected(false); }, "Адаптер не подключен", false},
        {[&] { bus->setSupported(sim::LibraryCall::Setup, false); },
         "Функция TMSetup не поддерживается", false},
    };
    // Each case starts from fresh() so no fault carries over. The fault is arranged after the
    // session opens, so it hits DoSetup and not DoSession.
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.text);
        fresh();
        openSession();
        c.arrange();
        EXPECT_FALSE(w->DoSetup());
        EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(red());
        expectDevice(c.kept);
    }
    // With no fault DoSetup succeeds and leaves the status as it was.
    fresh();
    openSession();
    EXPECT_TRUE(w->DoSetup());
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), "before");
}

TEST_F(Window, DoResetStatusTexts) {
    const StatusCase cases[] = {
        {[] {}, "Нет устройства в адаптере", false},
        {[&] {
             // A device is placed so the alarm is a presence pulse on a line that is otherwise
             // good.
             line->emplace<sim::DS1996>(1);
             line->setAlarm(true);
         },
         "Аварийный импульс присутствия в адаптере", false},
        {[&] { line->setShorted(true); }, "Линия связи закорочена", false},
        {[&] { bus->setSupported(sim::LibraryCall::TouchReset, false); },
         "Функция TMTouchReset не поддерживается", false},
        {[&] { bus->setAdapterConnected(false); }, "HardwareSpecificError : Адаптер не отвечает",
         true},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.text);
        fresh();
        // Copied after fresh(), which deleted the file.
        shipErrorTexts();
        openSession();
        c.arrange();
        EXPECT_FALSE(w->DoReset());
        EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(red());
        expectDevice(c.kept);
    }
}

TEST_F(Window, DoResetSeesTheDeviceAndTakingItOffIsShown) {
    openSession();
    auto& dsd = line->emplace<sim::DS1996>(1);
    EXPECT_TRUE(w->DoReset());
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), "before");
    // Removing the device makes the next reset fail with the empty-reader text in red.
    line->take(dsd);
    EXPECT_FALSE(w->DoReset());
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), "Нет устройства в адаптере");
    EXPECT_TRUE(red());
}

TEST_F(Window, ShowErrorStatusWithAndWithoutTheTextFile) {
    // Without erc.txt both halves are the section name, for code 5 "HardwareSpecificError".
    w->ShowErrorStatus(5, -3);
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(),
              "HardwareSpecificError : HardwareSpecificError");
    EXPECT_TRUE(red());
    expectDevice(true);

    // Code 4 is looked up in section [NetworkError] under key "-1Parameter" for result -1. The
    // file is written after the first call and is still read, so its texts are taken at each call.
    dir.write("erc.txt", "[NetworkError]\n-1Parameter=Сеть недоступна\n");
    test::widget<QLabel>(w, "LPortStatus")->setPalette(w->palette()); // the window text colour
    EXPECT_FALSE(red());
    w->ShowErrorStatus(4, -1);
    EXPECT_EQ(test::widget<QLabel>(w, "LPortStatus")->text(), "NetworkError : Сеть недоступна");
    EXPECT_TRUE(red());
    expectDevice(true);
}

} // namespace
} // namespace kordan
