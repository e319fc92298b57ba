/*
 * Tests the main window's clock tab against simulated DS1994 and DS1904 devices on a virtual
 * reader. It covers clock synchronisation, the search for new ERD numbers kept in a device's
 * memory and the clearing of that memory, both run alone and as steps of another operation. Each
 * test places a device on the line, lets one timer poll see it, runs a command, and then checks
 * the coloured log lines, the ERD register, the device's memory and registers, and the wait
 * window's progress. The fixture owns the program state and the simulated bus, and the window set
 * reaches the devices through that bus.
 */
#include "devices/ClockMemory.h"
#include "devices/ClockTestSupport.h"
#include "sim/DS1904.h"
#include "sim/VirtualBus.h"
#include "store/Database.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WidgetLookup.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using sim::DS1904;
using sim::DS1994;
using test::Blue;
using test::countNow;
using test::LogRun;
using test::Red;
using test::remember;
using test::runs;

// Turns the UTF-8 literals of the expected texts into QString.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The main window over a virtual reader (COM1) with its main store open.
struct ClockTab : ::testing::Test {
    void SetUp() override {
        // The locale and the ini are set before the window set is made, so the program reads them
        // at start.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        dir.write("kordan.ini", "[Port]\nIndex=0\nHandle=1\n");
        windows = std::make_unique<WindowSet>(state, prompt, dir.path());
        // The reader is pointed at the virtual bus before the first poll, so every device access
        // goes to the simulated line.
        FMain->reader().setLibrary(&bus);
        ASSERT_TRUE(FMain->OpenBase(true));
        ASSERT_TRUE(state.MainStoreOpen);
        // The log's default text colour, for comparing plain runs; only results come in blue or
        // red.
        def = test::widget<QTextEdit>(FMain, "RELogClock")->palette().color(QPalette::Text);
    }
    // The window set goes first: bus and line are declared after windows and so are destroyed
    // before it, while the reader still points at bus.
    void TearDown() override { windows.reset(); }

    // The register's numbers in its own order, which the tests expect to be sorted.
    QStringList erdNumbers() const {
        QStringList out;
        for (int i = 0; i < FMain->ErdRegister->size(); ++i)
            out << FMain->ErdRegister->at(i).number;
        return out;
    }
    // Each log line as plain text, its coloured runs joined.
    std::vector<QString> lineTexts() const {
        std::vector<QString> out;
        for (const auto& line : runs(*test::widget<QTextEdit>(FMain, "RELogClock"))) {
            QString t;
            for (const LogRun& r : line)
                t += r.text;
            out.push_back(t);
        }
        return out;
    }
    // The synchronisation reads these checkboxes to decide on the search, the clearing and the
    // reset.
    void options(bool find, bool clear, bool reset) {
        test::widget<QCheckBox>(FMain, "CBAutoFindERD")->setChecked(find);
        test::widget<QCheckBox>(FMain, "CBAutoClear1994")->setChecked(clear);
        test::widget<QCheckBox>(FMain, "CBResetERD")->setChecked(reset);
    }

    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    std::unique_ptr<WindowSet> windows;
    sim::ManualClock clock{1'000'000};
    sim::VirtualLine line;
    // Devices placed on line are what the reader finds through this bus.
    sim::VirtualBus bus{line};
    QColor def;
};

TEST_F(ClockTab, SynchronisationFindsClearsAndSetsTheClock) {
    auto& d = line.emplace<DS1994>(0x1A2B3C, clock);
    // 00A1F3 appears twice and 00A1F4 is registered below, so the search should find 4 distinct
    // numbers and add 3.
    remember(d, {0x00A1F3, 0x00A1F4, 0x00A1F3, 0x00B001, 0x00A1F5});
    // The device clock starts 95 seconds behind, so the synchronisation has to move it.
    d.setClock(countNow(state.ClockEpoch) - 95);
    ASSERT_TRUE(FMain->ErdRegister->add(*state.Db, "00A1F4").ok());
    // One poll counts the five records and enables synchronisation.
    FMain->TmrTimer();
    ASSERT_EQ(test::widget<QLabel>(FMain, "LTouchCount")->text(), "5");
    ASSERT_TRUE(test::widget<QToolButton>(FMain, "BStartClock")->isEnabled());
    options(true, true, false);
    // Started before the click so the frame checks below can see it running again afterwards.
    FMain->Tmr->start();

    // The device clock must land between these two readings taken around the click.
    const uint32_t before = countNow(state.ClockEpoch);
    test::widget<QToolButton>(FMain, "BStartClock")->click();
    const uint32_t after = countNow(state.ClockEpoch);

    const auto lines = runs(*test::widget<QTextEdit>(FMain, "RELogClock"));
    ASSERT_EQ(lines.size(), 5u) << lineTexts().size();
    EXPECT_EQ(lines[0], (std::vector<LogRun>{{u("Синхронизация даты/времени"), true, def}}));
    EXPECT_EQ(lines[1],
              (std::vector<LogRun>{{u("Поиск новых ПРС : "), false, def},
                                   {u("Найдено 4, добавлено 3, ошибок 0"), false, Blue}}));
    EXPECT_EQ(lines[2], (std::vector<LogRun>{{u("Очистка памяти СинхроЧасов : "), false, def},
                                             {u("Выполнено"), false, Blue}}));
    EXPECT_EQ(lines[3], (std::vector<LogRun>{{u("Запись регистров хронометража : "), false, def},
                                             {u("Выполнено"), false, Blue}}));
    EXPECT_EQ(lines[4], (std::vector<LogRun>{{u("Операция успешно завершена"), true, def}}));

    // The new ERDs are registered, in the grid's order, and stored.
    EXPECT_EQ(erdNumbers(), (QStringList{"00A1F3", "00A1F4", "00A1F5", "00B001"}));
    EXPECT_EQ(FMain->ErdRegister->at(2).text, u("ПРС 00A1F5"));
    store::Register stored(store::RegisterKind::Erd);
    stored.load(*state.Db);
    // A fresh register loaded from the database shows that the new numbers were stored, not only
    // shown.
    EXPECT_EQ(stored.size(), 4);

    // The device: records cleared, register page as the system writes it.
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(d.memory()[i], 0) << i;
    const auto regs = d.registers();
    const std::vector<uint8_t> head(regs.begin(), regs.begin() + 3);
    EXPECT_EQ(head, (std::vector<uint8_t>{0x38, 0xD0, 0x00}));
    EXPECT_GE(d.clockSeconds(), before);
    EXPECT_LE(d.clockSeconds(), after);
    for (int i = 0x07; i < 30; ++i) {
        const uint8_t expected = i == 0x16 ? 0xAA : i == 0x17 ? 0x01 : 0x00;
        EXPECT_EQ(regs[size_t(i)], expected) << "offset " << i;
    }

    // The frame: the poll runs again, the tab waits for it, the wait window is gone.
    EXPECT_TRUE(FMain->Tmr->isActive());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BStartClock")->isEnabled());
    EXPECT_FALSE(test::widget<QCheckBox>(FMain, "CBResetERD")->isEnabled());
    EXPECT_FALSE(FWait->isVisible());
    EXPECT_EQ(FWait->windowTitle(), u("Синхронизация даты/времени"));
    EXPECT_EQ(FWait->PBShow->maximum(), 1 + 17 + 1); // a page read, the clearing, the registers
    EXPECT_EQ(FWait->PBShow->value(), FWait->PBShow->maximum());
    // The touch counter in the program's buffer is zeroed along with the device.
    EXPECT_EQ(state.DeviceBuffer[buf::TouchLow], 0);
    EXPECT_TRUE(prompt.boxes.empty());

    // The next poll re-reads the device. With no records, clearing is disabled, synchronising is
    // allowed again, and the lag stays within two seconds.
    FMain->TmrTimer();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LTouchCount")->text(), "0");
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BStartClock")->isEnabled());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BClear1994")->isEnabled());
    EXPECT_LE(std::abs(test::clockLag(state.ClockEpoch, state.DeviceClockTime, state.PcClockTime)),
              2);
}

TEST_F(ClockTab, SearchAndClearingCommands) {
    auto& d = line.emplace<DS1994>(0x1A2B3C, clock);
    // 00C001 is already registered, so 3 numbers are found and 2 added.
    remember(d, {0x00A1F3, 0x00A1F4, 0x00C001});
    ASSERT_TRUE(FMain->ErdRegister->add(*state.Db, "00C001").ok());
    FMain->TmrTimer();
    ASSERT_TRUE(test::widget<QToolButton>(FMain, "BFindERD")->isEnabled());
    test::widget<QToolButton>(FMain, "BFindERD")->click();
    EXPECT_EQ(lineTexts(), (std::vector<QString>{u("Поиск новых ПРС"),
                                                 u("Поиск : Найдено 3, добавлено 2, ошибок 0"),
                                                 u("Операция успешно завершена")}));
    EXPECT_EQ(runs(*test::widget<QTextEdit>(FMain, "RELogClock"))[1].back().colour, Blue);
    EXPECT_EQ(erdNumbers(), (QStringList{"00A1F3", "00A1F4", "00C001"}));
    EXPECT_EQ(FWait->windowTitle(), u("Поиск новых ПРС"));
    EXPECT_EQ(FWait->LIteration->text(), u("Поиск новых Приборов регистрации событий"));
    EXPECT_EQ(FWait->PBShow->maximum(), 1);
    EXPECT_EQ(FWait->PBShow->value(), 1);
    EXPECT_EQ(d.memory()[0], 0xF3); // the search leaves the memory as it is

    FMain->TmrTimer();
    ASSERT_TRUE(test::widget<QToolButton>(FMain, "BClear1994")->isEnabled());
    // Clearing is enabled only after a poll has seen the records again.
    test::widget<QToolButton>(FMain, "BClear1994")->click();
    EXPECT_EQ(lineTexts(), (std::vector<QString>{u("Очистка памяти СинхроЧасов"),
                                                 u("Очистка памяти : Выполнено"),
                                                 u("Операция успешно завершена")}));
    EXPECT_EQ(FWait->windowTitle(), u("Очистка памяти"));
    EXPECT_EQ(FWait->PBShow->maximum(), 17); // 16 pages and the counter
    EXPECT_EQ(FWait->PBShow->value(), 17);
    EXPECT_EQ(d.memory()[0], 0);
    EXPECT_EQ(d.registers()[0x12], 0);
    EXPECT_EQ(d.registers()[0x16], 0xAA);

    // After clearing there is nothing to search or clear, so both buttons are off.
    FMain->TmrTimer();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LTouchCount")->text(), "0");
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BFindERD")->isEnabled());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BClear1994")->isEnabled());
}

TEST_F(ClockTab, ClockWithoutMemoryGetsTheResetRequest) {
    // A device with a clock but no record memory: even with the search and clearing asked for,
    // only its clock register is written.
    auto& d = line.emplace<DS1904>(0x2B3C4D, clock);
    d.setControl(DS1904::Osc);
    // The clock starts 40 seconds ahead, so the write must bring it back to the time around the
    // click.
    d.setSeconds(countNow(state.ClockEpoch) + 40);
    FMain->TmrTimer();
    ASSERT_TRUE(test::widget<QToolButton>(FMain, "BStartClock")->isEnabled());
    options(true, true, true);
    const uint32_t before = countNow(state.ClockEpoch);
    test::widget<QToolButton>(FMain, "BStartClock")->click();
    const uint32_t after = countNow(state.ClockEpoch);
    EXPECT_EQ(lineTexts(), (std::vector<QString>{u("Синхронизация даты/времени"),
                                                 u("Запись регистра хронометража : Выполнено"),
                                                 u("Операция успешно завершена")}));
    EXPECT_EQ(d.control(), 0x1C);
    EXPECT_GE(d.seconds(), before);
    EXPECT_LE(d.seconds(), after);
    EXPECT_FALSE(FWait->isVisible());

    line.takeAll(); // lifted before the next synchronisation
    // Called directly because the device is gone. The write line ends in a red error and the
    // operation reports failure.
    FMain->BStartClockClick();
    EXPECT_EQ(lineTexts(), (std::vector<QString>{u("Синхронизация даты/времени"),
                                                 u("Запись регистра хронометража : Ошибка"),
                                                 u("Операция завершена с ошибкой")}));
    EXPECT_EQ(runs(*test::widget<QTextEdit>(FMain, "RELogClock"))[1].back().colour, Red);
}

// The search and the clearing as steps of another operation: the search's outcome goes to
// the log's last line, both advance the wait window that their caller showed.
TEST_F(ClockTab, SearchAndClearingAsSteps) {
    auto& d = line.emplace<DS1994>(0x1A2B3C, clock);
    // 00A1F3 repeats, so the search finds 2 numbers and adds both to the empty register.
    remember(d, {0x00A1F3, 0x00A1F3, 0x00A1F6});
    FMain->TmrTimer();
    // Prepared as a calling operation would: a title, an open line for the step to complete, and a
    // wait window with 100 steps to count into.
    FMain->LogClock->clear();
    FMain->LogClock->title("title");
    FMain->LogClock->line(u("Шаг : "));
    FWait->start("caption", "step", 100);
    // The steps as the synchronisation runs them, on the device on the reader.
    const auto findErd = [] {
        store::OperationContext c = FMain->operationContext(*FMain->LogClock);
        return devices::findErdNumbers(*FMain->reader().device(), c, 3).read;
    };
    const auto clearRecords = [] {
        return devices::clearRecords(*FMain->reader().device(), *FWait);
    };
    // The search completes the open line and advances the wait window by one.
    EXPECT_TRUE(findErd());
    EXPECT_EQ(lineTexts(),
              (std::vector<QString>{"title", u("Шаг : Найдено 2, добавлено 2, ошибок 0")}));
    EXPECT_EQ(FWait->PBShow->value(), 1);
    EXPECT_EQ(erdNumbers(), (QStringList{"00A1F3", "00A1F6"}));

    // Clearing adds 17 more, for 18 in all.
    EXPECT_TRUE(clearRecords());
    EXPECT_EQ(FWait->PBShow->value(), 1 + 17);
    EXPECT_EQ(d.memory()[0], 0);
    EXPECT_EQ(d.registers()[0x12], 0);

    line.takeAll();
    // With the device gone both steps return false, and the search's read error is added after the
    // earlier outcome on the same last line.
    EXPECT_FALSE(clearRecords());
    EXPECT_FALSE(findErd());
    EXPECT_EQ(lineTexts().back(),
              u("Шаг : Найдено 2, добавлено 2, ошибок 0") + u("Ошибка чтения памяти СинхроЧасов"));
    FWait->finish();
}

// The search was asked for but the store is closed: the clock is set, the memory is kept,
// and the report ends with an error; the wait window does not count the clearing.
TEST_F(ClockTab, WithoutTheStoreTheRecordsAreKept) {
    auto& d = line.emplace<DS1994>(0x1A2B3C, clock);
    remember(d, {0x00A1F3, 0x00A1F4});
    // Closing the store disables the search button, yet the set option still makes the
    // synchronisation try the search.
    FMain->closeBase();
    FMain->TmrTimer();
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BFindERD")->isEnabled());
    options(true, true, false);
    test::widget<QToolButton>(FMain, "BStartClock")->click();
    const auto lines = runs(*test::widget<QTextEdit>(FMain, "RELogClock"));
    ASSERT_EQ(lines.size(), 5u);
    // The found numbers could not be stored, so the clearing is refused and the device's records
    // are kept; only the clock write succeeds.
    EXPECT_EQ(lines[1].back(), (LogRun{u("Ошибка доступа к БД"), false, Red}));
    EXPECT_EQ(lines[2].back(),
              (LogRun{u("Не выполнена: найденные ПРС не сохранены в хранилище"), false, Red}));
    EXPECT_EQ(lines[3].back(), (LogRun{u("Выполнено"), false, Blue}));
    EXPECT_EQ(lines[4][0].text, u("Операция завершена с ошибкой"));
    EXPECT_EQ(FWait->PBShow->maximum(), 1);
    // The first record byte and the register at 0x12 keep their values from before.
    EXPECT_EQ(d.memory()[0], 0xF3);
    EXPECT_EQ(d.registers()[0x12], 2);
    EXPECT_TRUE(erdNumbers().isEmpty());
}

} // namespace
} // namespace kordan
