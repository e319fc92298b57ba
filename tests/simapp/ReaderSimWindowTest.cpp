// The main window's poll against the simulated reader in the same process, through the
// serial driver and the adapter emulator on a pseudo-terminal. The test gives the ticks and
// moves the simulator's clock itself, so no assertion hangs on the 800 ms timer or on the
// 1.2 s pause of a swap.
#include "link/SerialAdapter.h"
#include "sim/TimeSource.h"
#include "sim/app/ReaderSim.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QLabel>
#include <QTimer>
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
    FMain->Lib = &adapter;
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

} // namespace
} // namespace kordan
