// Automatic detection in the main window over the real serial path: two emulated adapters on
// pseudo-terminals behind USB converters of a fixture sysfs tree, and a built-in port.
#include "app/ProgramState.h"
#include "link/ErrorCodes.h"
#include "link/PtyEmulatorFixture.h"
#include "link/SysfsFixture.h"
#include "sim/VirtualDevice.h"
#include "support/QtPrinters.h"
#include "support/RecordingPrompt.h"
#include "support/TestWorld.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/Windows.h"
#include "window/link/TFPort.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using namespace std::chrono_literals;

// Passes every call on to the adapter, noting what the port label had painted when each
// session start came.
class PaintWatch : public link::OneWireLibrary, public QObject {
public:
    explicit PaintWatch(link::OneWireLibrary& inner) : inner_(inner) {
        test::widget<QLabel>(FMain, "LPortName")->installEventFilter(this);
    }
    int32_t startSession(int port) override {
        paintedAtStart << painted;
        return inner_.startSession(port);
    }
    void endSession(int32_t h) override { inner_.endSession(h); }
    int16_t setup(int32_t h) override { return inner_.setup(h); }
    int16_t touchReset(int32_t h) override { return inner_.touchReset(h); }
    int16_t first(int32_t h, link::SearchState& s) override { return inner_.first(h, s); }
    int16_t readRom(int32_t h, link::SearchState& s, std::array<int16_t, 8>& rom) override {
        return inner_.readRom(h, s, rom);
    }
    int16_t block(int32_t h, uint8_t* b, int16_t n) override { return inner_.block(h, b, n); }

    QStringList paintedAtStart;

private:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = test::widget<QLabel>(FMain, "LPortName")->text();
        return false;
    }
    link::OneWireLibrary& inner_;
    QString painted;
};

struct Detection : ::testing::Test {
    void SetUp() override {
        for (auto* e : {&a, &b}) {
            *e = std::make_unique<sim::Ds2480bEmulator>(e == &a ? lineA : lineB);
            ASSERT_TRUE((*e)->start());
        }
        fx.pnpPort("ttyS0", "00:00", "PNP0501");
        fx.node("ttyS0"); // a plain file: no serial port can be opened there
        fx.usbPort("ttyUSB0", 0x067b, 0x2303, 1);
        fx.usbPort("ttyUSB1", 0x0557, 0x2008, 2);
        fx.node("ttyUSB0", a->path());
        fx.node("ttyUSB1", b->path());

        world.systemRoot = QString::fromStdString(fx.root().string());
        world.usePortMap = [this](const link::PortMap& m) {
            adapter->setPortMap(m);
        };
        windows = std::make_unique<WindowSet>(state, prompt, world.outside(dir.path()));
        link::SerialAdapterOptions options;
        options.replyMargin = 250ms;   // a loaded machine must not pass for a silent adapter
        options.detectBudget = 1500ms; // nor a detection slowed by the sanitizers
        adapter = std::make_unique<link::SerialAdapter>(link::PortMap(), options);
        FMain->reader().setLibrary(adapter.get());
    }
    void TearDown() override { windows.reset(); }

    // The port dialog set to automatic detection and applied.
    void detect() {
        FPort->check(FPort->RBAuto);
        FMain->applyPortChoice();
    }
    // The port is free again: every session of the rating was ended.
    bool portFree(int com) {
        const int32_t h = adapter->startSession(com);
        if (h > 0)
            adapter->endSession(h);
        return h > 0;
    }

    test::SysfsFixture fx;
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    test::TestWorld world; // the window's hooks call into it
    std::unique_ptr<WindowSet> windows;
    sim::VirtualLine lineA, lineB;
    std::unique_ptr<sim::Ds2480bEmulator> a, b;
    std::unique_ptr<link::SerialAdapter> adapter;
};

TEST_F(Detection, TheAdapterWithADeviceIsChosen) {
    // Behind COM5 nothing answers (session only, 1); COM6 has an adapter and a mark (3).
    a->setSilent(true);
    {
        auto l = b->lock();
        lineB.emplace<sim::DS1990A>(0x1234ull);
    }
    // On screen, so that the label is painted.
    PaintWatch watch(*adapter);
    FMain->reader().setLibrary(&watch);
    FMain->show();
    QCoreApplication::processEvents();
    detect();
    FMain->reader().setLibrary(adapter.get());
    // "Поиск..." was on the screen before the first port was opened.
    EXPECT_EQ(watch.paintedAtStart, QStringList({"Поиск...", "Поиск...", "Поиск..."}));
    EXPECT_FALSE(state.PortManual);
    EXPECT_EQ(state.PortNames, QStringList({"COM1", "COM5", "COM6"}));
    EXPECT_EQ(state.PortIndex, 2);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(), "COM6");
    EXPECT_TRUE(FMain->Tmr->isActive());
    EXPECT_FALSE(state.SessionOpen);
    EXPECT_TRUE(portFree(5));
    EXPECT_TRUE(portFree(6));

    // The poll then works on the port chosen.
    FMain->TmrTimer();
    EXPECT_TRUE(state.SessionOpen);
    EXPECT_EQ(state.DeviceKind, DeviceMark);
}

TEST_F(Detection, ATieKeepsTheFirstAndTheStatusShowsTheLastStep) {
    detect(); // both adapters answer, neither has a device: 2 and 2
    EXPECT_EQ(state.PortIndex, 1);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(), "COM5");
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortStatus")->text(), "Нет устройства в адаптере");
}

TEST_F(Detection, CancelKeepsTheRunningSessionAndApplyDetects) {
    link::PortMap byHand;
    byHand.setPath(6, b->path());
    adapter->setPortMap(byHand);
    FPort->check(FPort->RBHandle);
    FPort->EPortIndex->setText("6");
    FMain->applyPortChoice();
    FMain->TmrTimer();
    ASSERT_TRUE(state.SessionOpen);
    const int32_t session = state.SessionHandle;

    // The user picks automatic detection, then cancels.
    QTimer::singleShot(0, FPort, [] {
        FPort->RBAuto->click();
        FPort->BCancel->click();
    });
    FMain->BPortClick();
    EXPECT_TRUE(state.SessionOpen);
    EXPECT_EQ(state.SessionHandle, session);
    EXPECT_TRUE(state.PortManual);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(), "COM6");
    EXPECT_TRUE(FMain->Tmr->isActive());
    EXPECT_FALSE(portFree(6));

    // Applied: the running session ends and the detection runs.
    QTimer::singleShot(0, FPort, [] { FPort->BApply->click(); });
    FMain->BPortClick();
    EXPECT_FALSE(state.PortManual);
    EXPECT_EQ(state.PortIndex, 1);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPortName")->text(), "COM5");
    EXPECT_TRUE(portFree(6));
}

} // namespace
} // namespace kordan
