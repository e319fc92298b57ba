// A synchronisation the way a user's reader takes it: the simulator on a pseudo-terminal,
// the serial driver, the poll on its timer, the button of the tab.
#include "ClockTestSupport.h"
#include "devices/ClockRegisters.h"
#include "devices/DeviceMemory.h"
#include "link/PortMap.h"
#include "link/SerialAdapter.h"
#include "store/Register.h"
#include "support/ReaderSimProcess.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

// The scenario puts one DS1994 with four stored numbers on the simulated reader, its clock offset
// by "-95s", which the lag check after the first poll expects as 95 seconds, give or take 2.
TEST(ReaderSimulator, SynchronisingTheClockWithMemory) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    test::TempDir dir;
    dir.write("scenario.json", R"({"devices":[
        {"id":"clock","type":"DS1994","serial":"1A2B3C","clock":"-95s",
         "erds":["00A1F3","00A1F4","00A1F5","00B001"]}]})");
    // The simulator exposes its terminal at this path, and the ini below maps COM16 to the same
    // path for the serial adapter.
    const QString link = dir.file("reader");
    test::ReaderSimProcess sim;
    ASSERT_TRUE(sim.start(KORDAN_SIM, dir.file("scenario.json"), link));
    auto command = [&](const QString& line) {
        return sim.command(line.toUtf8());
    };

    // Search and clearing are on and reset is off, so register byte 0x17 is expected as 0x01
    // afterwards.
    dir.write("kordan.ini", "[Port]\nIndex=15\nHandle=1\n[Synchro]\nAutoFindERD=1\n"
                            "AutoClear1994=1\nResetERD=0\n[Ports]\nCOM16=" +
                                link.toUtf8() + "\n");
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet windows(state, prompt, dir.path());
    link::SerialAdapter adapter(link::PortMap::fromFile(dir.file("kordan.ini")));
    FMain->reader().setLibrary(&adapter);
    FMain->FormActivate(); // opens the store and starts the poll
    ASSERT_TRUE(state.MainStoreOpen);
    ASSERT_TRUE(FMain->CBAutoFindERD->isChecked());

    EXPECT_EQ(command("place clock"), "ok");
    // The label shows the device's counter once the poll has read it; on a timeout the message
    // prints the port status and the counter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->LTouchCount->text() == "4"; }, 5000))
        << FMain->LPortStatus->text().toStdString() << " / "
        << FMain->LTouchCount->text().toStdString();
    ASSERT_TRUE(FMain->BStartClock->isEnabled());
    EXPECT_NEAR(test::clockLag(state.ClockEpoch, state.DeviceClockTime, state.PcClockTime), 95, 2);

    // The PC time taken on both sides of the click bounds the count the synchronisation writes.
    const uint32_t before = test::countNow(state.ClockEpoch);
    FMain->BStartClock->click();
    const uint32_t after = test::countNow(state.ClockEpoch);

    EXPECT_EQ(FMain->RELogClock->toPlainText(),
              QString::fromUtf8("Синхронизация даты/времени\n"
                                "Поиск новых ПРС : Найдено 4, добавлено 4, ошибок 0\n"
                                "Очистка памяти СинхроЧасов : Выполнено\n"
                                "Запись регистров хронометража : Выполнено\n"
                                "Операция успешно завершена"));
    EXPECT_EQ(FMain->ErdRegister->size(), 4);

    // What the device holds now, read back over the same link with the poll stopped.
    FMain->Tmr->stop();
    std::array<uint8_t, 42> frame{};
    ASSERT_TRUE(devices::readTimeKeepingReg(*FMain->reader().device(), frame));
    // The register image starts 12 bytes into the 42-byte frame; its seconds count is bytes 3 to
    // 6, little-endian.
    const uint8_t* regs = frame.data() + 12;
    EXPECT_EQ(regs[0], 0x38);
    EXPECT_EQ(regs[1], 0xD0);
    const uint32_t seconds = devices::le32(regs + 3);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after + 1); // the clock ran on while it was read back
    // Clearing zeroed the counter; 0xAA stays and 0x17 is 0x01 because ResetERD=0.
    EXPECT_EQ(regs[0x12], 0);
    EXPECT_EQ(regs[0x13], 0);
    EXPECT_EQ(regs[0x16], 0xAA);
    EXPECT_EQ(regs[0x17], 0x01);
    // The simulator writes the device's 512 memory bytes to a file; every one must be zero after
    // the clearing.
    EXPECT_EQ(command("dump clock " + dir.file("clock.bin")), "ok");
    const QByteArray memory = dir.read("clock.bin");
    ASSERT_EQ(memory.size(), 512);
    EXPECT_EQ(memory.count('\0'), 512);

    // The poll shows the clock on time and its memory empty.
    FMain->Tmr->start();
    // With the poll running again the counter reads 0 and the lag is within 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FMain->LTouchCount->text() == "0"; }, 3000));
    EXPECT_LE(std::abs(test::clockLag(state.ClockEpoch, state.DeviceClockTime, state.PcClockTime)),
              2);
    // No message box was raised during the whole run.
    EXPECT_TRUE(prompt.boxes.empty());

    FMain->Tmr->stop();
    sim.quit();
}

} // namespace
} // namespace kordan
