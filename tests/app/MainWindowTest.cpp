/*
 * Drives the main window through a WindowSet built over a scratch program folder, reaching the
 * windows through FMain, FPort and FAbout. Program lays down the optional kordan.ini, a
 * ProgramState, a RecordingPrompt that keeps every message box, and a TestWorld for the window's
 * hooks, then builds the windows over them. The tests cover captions heard by accessibility, the
 * order of the seven pages, reading settings at start and writing them on close, the port chosen
 * on first activation, and how the clock panel's boxes share space as the window is resized.
 */
#include "app/ProgramState.h"
#include "devices/ClockFace.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "window/TFAbout.h"
#include "window/TFMain.h"
#include "window/Windows.h"
#include "window/clock/PaintBox.h"
#include "window/link/TFPort.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kordan {
namespace {

using Kind = test::RecordingPrompt::Kind;

// The five windows over a scratch program folder.
struct Program {
    // noPorts: serial ports are looked for in the scratch folder, where there are none.
    explicit Program(const QByteArray& ini = {}, bool withIni = false, bool noPorts = false) {
        // kordan.ini is written only when withIni is set, so Program() with no arguments tests a
        // start without settings, while withIni with an empty ini writes an empty file.
        if (withIni)
            dir.write("kordan.ini", ini);
        // Pointing the system root at the empty scratch folder leaves the program no serial ports
        // to find.
        if (noPorts)
            world.systemRoot = dir.path();
        // The windows are built last, after the settings file and the world are in place. Being
        // declared last, they are also destroyed first, before the world their hooks call into.
        windows = std::make_unique<WindowSet>(state, prompt, world.outside(dir.path()));
    }
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    test::TestWorld world; // the window's hooks call into it
    std::unique_ptr<WindowSet> windows;
};

// Captions are read through the accessibility interface, so each check tests what a screen reader
// would announce for that control.
TEST(MainWindow, NamedControlsCarryTheirCaptions) {
    Program p;
    struct Named {
        const char* name;
        const char* caption;
    };
    const Named controls[] = {
        {"BPort", "Задать порт..."},
        {"BInfo", "О программе"},
        {"BHelp", "Справка"},
        {"Label1", "Порт:"},
        {"Label2", "Состояние:"},
        {"Label3", "Устройство:"},
        {"LClockNotPlug", "СинхроЧасы не подключены"},
        {"LDSDNotPlug", "Устройство сбора данных не подключено"},
        {"GBDTClock", "Дата/время СинхроЧасов"},
        {"GBDTPC", "Дата/время компьютера"},
        {"GBLogClock", "Журнал операций"},
        {"GBSynchParams", "Параметры запуска генератора СинхроЧасов"},
    };
    for (const Named& c : controls) {
        auto* w = FMain->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(heard, nullptr) << c.name;
        EXPECT_EQ(heard->text(QAccessible::Name), QString::fromUtf8(c.caption)) << c.name;
    }
    EXPECT_EQ(FMain->windowTitle(), QString::fromUtf8("Кордан 3"));
    for (const char* b : {"BPort", "BInfo", "BHelp"})
        EXPECT_EQ(FMain->findChild<QToolButton*>(b)->size(), QSize(113, 57)) << b;
    EXPECT_EQ(FMain->PPlug->height(), 74);
}

TEST(MainWindow, SevenPagesInOrderAndPanelsHidden) {
    Program p;
    const char* captions[] = {"СинхроЧасы", "УСД",    "Электронные метки",   "ПРС",
                              "События",    "Обходы", "Администрирование БД"};
    const char* names[] = {"TSClock",  "TSDSD",    "TSMarks",  "TSERD",
                           "TSEvents", "TSRounds", "TSAdminDB"};
    ASSERT_EQ(FMain->PCView->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(FMain->PCView->tabText(i), QString::fromUtf8(captions[i]));
        EXPECT_EQ(FMain->PCView->widget(i)->objectName(), names[i]);
    }
    // Both device panels start hidden, and the 800-millisecond poll timer does not run until an
    // activation starts it.
    EXPECT_TRUE(FMain->PanelClock->isHidden());
    EXPECT_TRUE(FMain->PanelDSD->isHidden());
    EXPECT_FALSE(FMain->Tmr->isActive());
    EXPECT_EQ(FMain->Tmr->interval(), 800);
}

TEST(MainWindow, CreateSetsStateFromSettings) {
    // Tab=4 selects page index 4, ByNumber=0 checks grouping by location, and StartDate is read as
    // day.month.year at midnight. With no [Port] section the port is manual with index -1.
    Program p(
        "[Show]\nTab=4\n[Synchro]\nResetERD=1\nAutoClear1994=0\n"
        "[ReadDSD]\nAutoFindMarks=1\n[MarksGroup]\nByNumber=0\n[Clock]\nStartDate=15.03.2011\n",
        true);
    EXPECT_TRUE(p.prompt.boxes.empty());
    EXPECT_EQ(p.state.ExeDir, p.dir.path() + "/");
    EXPECT_EQ(FMain->PCView->currentIndex(), 4);
    EXPECT_TRUE(FMain->CBResetERD->isChecked());
    EXPECT_FALSE(FMain->CBAutoClear1994->isChecked());
    EXPECT_TRUE(FMain->CBAutoFindMarks->isChecked());
    EXPECT_TRUE(FMain->RBGroupByLocation->isChecked());
    EXPECT_EQ(p.state.ClockEpoch, QDateTime(QDate(2011, 3, 15), QTime(0, 0)));
    EXPECT_TRUE(p.state.PortManual);
    EXPECT_EQ(p.state.PortIndex, -1);
    // Whatever the settings say, the first events picker and the last archive picker hold today's
    // date.
    EXPECT_EQ(FMain->DTP1->date(), QDate::currentDate());
    EXPECT_EQ(FMain->DTP6->date(), QDate::currentDate());
}

TEST(MainWindow, UnreadableSettingsWarnAndStartWithPortOff) {
    test::TempDir dir;
    // kordan.ini is a folder, so the settings cannot be opened: one warning, the port manual with
    // index -1, and the clock epoch at midnight on 1 January 2010.
    QDir(dir.path()).mkdir("kordan.ini");
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet ws(state, prompt, dir.path());
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].kind, Kind::Warning);
    EXPECT_EQ(prompt.boxes[0].caption, QString::fromUtf8("Кордан"));
    EXPECT_EQ(prompt.boxes[0].text,
              QString::fromUtf8("Не удалось открыть файл настроек.\r\nДля задания порта "
                                "воспользуйтесь соответствующей функцией программы."));
    EXPECT_TRUE(state.PortManual);
    EXPECT_EQ(state.PortIndex, -1);
    EXPECT_EQ(state.ClockEpoch, QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
}

// Without settings, the first activation switches the port off, leaves the timer stopped and
// clears FirstActivation.
TEST(MainWindow, FirstActivationWithoutSettingsSwitchesThePortOff) {
    Program p;
    FMain->FormActivate();
    EXPECT_FALSE(p.state.FirstActivation);
    EXPECT_EQ(FMain->LPortName->text(), QString::fromUtf8("Отключен (не используется)"));
    EXPECT_TRUE(FPort->RBPortOff->isChecked());
    EXPECT_FALSE(FMain->Tmr->isActive());
    EXPECT_EQ(FMain->PCView->currentIndex(), 0);
    EXPECT_EQ(FAbout->L1->text(), QString::fromUtf8("Кордан 3"));
    EXPECT_EQ(FAbout->L3->text(), QString::fromUtf8("Версия файла 3.0.0.12"));
    EXPECT_FALSE(FAbout->L2->text().isEmpty());
    EXPECT_FALSE(FAbout->L4->text().isEmpty());
}

TEST(MainWindow, HandGivenPortStartsThePollOnce) {
    Program p("[Port]\nIndex=4\nHandle=1\n", true);
    FMain->FormActivate();
    // The stored index 4 appears as COM5 and as "5" in the port window, one more than the index.
    EXPECT_EQ(FMain->LPortName->text(), "COM5");
    EXPECT_TRUE(FMain->Tmr->isActive());
    EXPECT_TRUE(FPort->RBHandle->isChecked());
    EXPECT_TRUE(FPort->EPortIndex->isEnabled());
    EXPECT_EQ(FPort->EPortIndex->text(), "5");
    EXPECT_FALSE(FPort->BApply->isEnabled());

    // Later activations change nothing.
    FMain->Tmr->stop();
    FMain->LPortName->setText("x");
    FMain->FormActivate();
    EXPECT_EQ(FMain->LPortName->text(), "x");
    EXPECT_FALSE(FMain->Tmr->isActive());
}

TEST(MainWindow, AutomaticPortFindsNoneOnAComputerWithoutSerialPorts) {
    // Handle=0 asks for an automatic search. With no ports it finds none, so the index becomes -1,
    // the port reads "Не найден" and the old status is cleared.
    Program p("[Port]\nIndex=7\nHandle=0\n", true, true);
    FMain->LPortStatus->setText("old");
    FMain->FormActivate();
    EXPECT_FALSE(p.state.PortManual);
    EXPECT_EQ(p.state.PortIndex, -1);
    EXPECT_EQ(FMain->LPortName->text(), QString::fromUtf8("Не найден"));
    EXPECT_TRUE(FMain->LPortStatus->text().isEmpty());
    EXPECT_FALSE(FMain->Tmr->isActive());
}

TEST(MainWindow, CloseWritesTheSettings) {
    // The existing lines are kept in front, and Handle=1 is added under the port. Page index 5 is
    // written as Tab=6.
    Program p("; kept\n[Port]\nIndex=2\n", true);
    FMain->PCView->setCurrentIndex(5);
    FMain->CBAutoFindERD->setChecked(true);
    FMain->RBGroupByLocation->setChecked(true);
    p.state.StoragePath = "/data";
    FMain->FormClose();
    EXPECT_TRUE(p.prompt.boxes.empty());
    const QByteArray ini = p.dir.read("kordan.ini");
    EXPECT_TRUE(ini.startsWith("; kept\n[Port]\nIndex=2\nHandle=1\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("[Show]\nTab=6\n")) << "the rounds tab";
    EXPECT_TRUE(ini.contains("AutoFindERD=1\n"));
    EXPECT_TRUE(ini.contains("[MarksGroup]\nByNumber=0\n"));
    EXPECT_TRUE(ini.contains("[Storage]\nUsePath=0\nPath=/data\n"));
}

// Tab=5 has always meant the administration tab; the rounds tab, placed before it on screen,
// is Tab=6.
TEST(MainWindow, TheTabSettingKeepsItsMeaning) {
    // Tab=5 opens page index 6 (administration) and Tab=6 opens index 5 (rounds), while Tab=4 maps
    // to index 4. Each case closes and checks that the same number is written back.
    for (const auto& [tab, name] : {std::pair{5, "TSAdminDB"}, std::pair{4, "TSEvents"}}) {
        Program p("[Show]\nTab=" + QByteArray::number(tab) + "\n", true);
        EXPECT_EQ(FMain->PCView->currentWidget()->objectName(), name) << tab;
        FMain->FormClose();
        EXPECT_TRUE(
            p.dir.read("kordan.ini").contains("[Show]\nTab=" + QByteArray::number(tab) + "\n"));
    }
    Program p("[Show]\nTab=6\n", true);
    EXPECT_EQ(FMain->PCView->currentWidget()->objectName(), "TSRounds");
}

TEST(MainWindow, UnwritableSettingsWarnAndTheCloseGoesOn) {
    test::TempDir dir;
    // The program folder given is a plain file, so the settings cannot be written. close() still
    // succeeds and hides the window, and the last box is the warning.
    dir.write("plainfile", "x");
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet ws(state, prompt, dir.file("plainfile"));
    FMain->show();
    EXPECT_TRUE(FMain->close());
    ASSERT_FALSE(prompt.boxes.empty());
    const auto& last = prompt.boxes.back();
    EXPECT_EQ(last.kind, Kind::Warning);
    EXPECT_EQ(last.caption, QString::fromUtf8("Кордан"));
    EXPECT_EQ(last.text, QString::fromUtf8("Не удалось открыть файл настроек.\r\n"
                                           "Текущие установки не будут сохранены."));
    EXPECT_FALSE(FMain->isVisible());
}

// Outer size of the window, without a frame on the offscreen platform.
void resizeOuter(int w, int h) {
    // The window state is made normal first so that resize takes effect. The frame size is
    // subtracted so the outer size comes to w by h.
    FMain->setWindowState(Qt::WindowNoState);
    const QSize frame = FMain->frameGeometry().size() - FMain->size();
    FMain->resize(w - frame.width(), h - frame.height());
    QCoreApplication::processEvents();
    // FormResize is called directly after pending events are processed, so the panel layout
    // follows the new size.
    FMain->FormResize();
}

// The status line and the device's ROM never make the window wider than the smallest one.
TEST(MainWindow, ALongStatusNeverWidensTheWindow) {
    Program p;
    FMain->LPortStatus->setText(QString::fromUtf8(
        "Подключено устройство  DS1994 [CF 0000001A2B3C 04] и ещё немного текста для проверки"));
    FMain->show();
    QCoreApplication::processEvents();
    // The long status text must not push the minimum width of the window, or of the plug panel,
    // past 800 pixels.
    EXPECT_LE(FMain->minimumSizeHint().width(), 800);
    EXPECT_LE(FMain->PPlug->minimumSizeHint().width(), 800);
}

TEST(MainWindow, ResizeRule) {
    Program p;
    FMain->PanelClock->show();
    FMain->show();
    QCoreApplication::processEvents();

    // Side by side, equal, and together as wide as the log below them.
    auto facesSpanTheLog = [] {
        const QRect a = FMain->GBDTClock->geometry(), b = FMain->GBDTPC->geometry();
        const QRect log = FMain->GBLogClock->geometry();
        EXPECT_EQ(a.left(), log.left());
        EXPECT_EQ(a.width(), b.width());
        EXPECT_GT(b.left(), a.right());
        EXPECT_LE(std::abs(b.right() - log.right()), 1);
        EXPECT_GT(FMain->GBLogClock->y(), a.bottom());
        EXPECT_LT(log.bottom(), FMain->GBSynchParams->y());
        // The options group stays at the bottom of the panel.
        EXPECT_EQ(FMain->GBSynchParams->geometry().bottom() + 1 + 8, FMain->PanelClock->height());
    };

    // At the smallest height the boxes keep at least their design heights, and the faces
    // their design radius; the log takes the rest.
    resizeOuter(1000, 600);
    EXPECT_EQ(FMain->frameGeometry().height(), 600);
    facesSpanTheLog();
    EXPECT_GE(FMain->GBDTClock->height(), 153);
    // At 600 pixels high the two boxes share exactly their design heights, 153 + 148 = 301 pixels.
    EXPECT_EQ(FMain->GBDTClock->height() + FMain->GBLogClock->height(), 153 + 148);
    for (auto* face : {FMain->PntBx1, FMain->PntBx2})
        EXPECT_GE(devices::clockGeometry(face->size()).r, 56);
    const int narrow = FMain->GBDTClock->width();

    // Taller and wider: the faces and the log share the height, and the faces grow.
    resizeOuter(1200, 900);
    facesSpanTheLog();
    EXPECT_GT(FMain->GBDTClock->height(), 153);
    EXPECT_GT(FMain->GBDTClock->width(), narrow);
    // At 900 pixels high the log and the faces box differ by at most one pixel.
    EXPECT_LE(std::abs(FMain->GBLogClock->height() - FMain->GBDTClock->height()), 1);

    // Asked for 500 by 400, the window stays at least 800 by 600.
    resizeOuter(500, 400);
    EXPECT_GE(FMain->frameGeometry().width(), 800);
    EXPECT_GE(FMain->frameGeometry().height(), 600);
}

} // namespace
} // namespace kordan
