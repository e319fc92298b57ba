// The download as a user runs it: the reader simulator on a pseudo-terminal, the serial
// driver, the poll on its timer, and the DSD tab's button.
#include "link/PortMap.h"
#include "link/SerialAdapter.h"
#include "store/Register.h"
#include "support/ReaderSimProcess.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace kordan {
namespace {

QStringList storedEvents(const QString& path) {
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT event_erd||' '||event_mark||' '||event_time FROM events", -1,
                           &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            rows << QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    rows.sort();
    return rows;
}

const char* const TwoBlocks = R"({"devices":[
    {"id":"dsd","type":"DS1996","serial":"3C4D5E","blocks":[
      {"erd":"00A1F3","events":[{"time":"-1d 08:05:00","type":6,"mark":"0000A1B2"},
                                {"time":"-1d 09:10:00","type":6,"mark":"0000A1B3"}]},
      {"erd":"00B200","events":[{"time":"-2d 22:00:00","type":6,"mark":"0000A1B2"},
                                {"time":"-2d 22:30:00","type":1}]}]}]})";

const QStringList TwoBlocksStored{"00A1F3 0000A1B2 08:05", "00A1F3 0000A1B3 09:10",
                                  "00B200 00000000 22:30", "00B200 0000A1B2 22:00"};

// The reader simulator with the DSD of the scenario on the reader, and the main window on it
// with its download button enabled.
struct DsdOnReader {
    test::TempDir dir;
    test::ReaderSimProcess sim;
    ProgramState state;
    test::RecordingPrompt prompt;
    std::optional<WindowSet> windows;
    std::optional<link::SerialAdapter> adapter;

    QByteArray command(const QByteArray& line) { return sim.command(line); }

    void start(const char* scenario) {
        dir.write("scenario.json", scenario);
        const QString link = dir.file("reader");
        ASSERT_TRUE(sim.start(KORDAN_SIM, dir.file("scenario.json"), link));
        dir.write("kordan.ini", "[Port]\nIndex=15\nHandle=1\n[ReadDSD]\nAutoFindERDDSD=1\n"
                                "AutoFindMarks=1\nAutoClear1996=1\n[Ports]\nCOM16=" +
                                    link.toUtf8() + "\n");
        windows.emplace(state, prompt, dir.path());
        adapter.emplace(link::PortMap::fromFile(dir.file("kordan.ini")));
        FMain->reader().setLibrary(&*adapter);
        FMain->FormActivate();
        ASSERT_TRUE(state.MainStoreOpen);
        EXPECT_EQ(command("place dsd"), "ok");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state.DeviceKind == DeviceDsd && FMain->BRead1996->isEnabled(); }, 5000));
        ASSERT_TRUE(FMain->CBAutoClear1996->isChecked());
    }

    // The DSD's memory now, through the simulator.
    QByteArray dump() {
        EXPECT_EQ(command("dump dsd " + dir.file("after.bin").toUtf8()), "ok");
        return dir.read("after.bin");
    }
};

TEST(DsdDownloadWindow, TheDemoWayThroughTheSimulatorAndTheSerialDriver) {
    DsdOnReader r;
    ASSERT_NO_FATAL_FAILURE(r.start(TwoBlocks));
    test::TempDir& dir = r.dir;

    FMain->BRead1996->click();

    const QString log = FMain->RELogDSD->toPlainText();
    EXPECT_TRUE(log.endsWith(QString::fromUtf8("Операция успешно завершена"))) << log.toStdString();
    EXPECT_TRUE(FMain->Tmr->isActive());
    EXPECT_TRUE(FMain->CBAutoFindMarks->isEnabled());
    EXPECT_EQ(storedEvents(dir.file("kordan.dbs")), TwoBlocksStored);
    EXPECT_GE(FMain->ErdRegister->find("00B200"), 0);
    EXPECT_GE(FMain->MarksRegister->find("0000A1B3"), 0);
    EXPECT_TRUE(FMain->RBSelectPeriod->isChecked());
    EXPECT_EQ(FMain->DTP1->date(), QDate::currentDate().addDays(-2));
    EXPECT_EQ(FMain->DTP2->date(), QDate::currentDate().addDays(-1));

    const QStringList images = QDir(dir.file("dsd-images")).entryList({"*.bin"});
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].endsWith("_0C-0000003C4D5E.bin")) << images[0].toStdString();

    // The DSD's block table is cleared; its data area is what the image kept.
    const QByteArray after = r.dump();
    const QByteArray kept = dir.read("dsd-images/" + images[0]);
    ASSERT_EQ(after.size(), 8192);
    EXPECT_EQ(after.left(128), QByteArray(1, 0x33) + QByteArray(127, 0));
    EXPECT_EQ(after.mid(128, 32), kept.mid(128, 32));
    // Only the pages that were read are in the image.
    EXPECT_EQ(kept.mid(32, 96), QByteArray(96, char(0xFF)));

    // The next tick sees block count 0: nothing more to download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FMain->BClear1996->isEnabled(); }, 3000));
    EXPECT_FALSE(FMain->BRead1996->isEnabled());

    FMain->Tmr->stop();
    r.sim.quit();
}

// A close from the window manager in the middle of a download waits for the download's end:
// everything is stored, the DSD is cleared, and then the window closes.
TEST(DsdDownloadWindow, ACloseDuringADownloadIsCarriedOutWhenTheDownloadHasEnded) {
    DsdOnReader r;
    ASSERT_NO_FATAL_FAILURE(r.start(TwoBlocks));
    QWindow* window = FMain->windowHandle();
    ASSERT_NE(window, nullptr);

    bool asked = false;
    int stepsAfter = 0;      // progress steps after the close was delivered
    int storeGoneDuring = 0; // of these, steps with the store closed under the download
    const QString reading = QString::fromUtf8("Чтение данных");
    QObject::connect(FWait->PBShow, &QProgressBar::valueChanged, [&] {
        if (!asked && FWait->LIteration->text() == reading) {
            // As the window manager's close reaches a window: a close event to its QWindow.
            QCoreApplication::postEvent(window, new QCloseEvent);
            asked = true;
        } else if (asked) {
            ++stepsAfter;
            storeGoneDuring += r.state.Db == nullptr;
        }
    });

    FMain->BRead1996->click();
    ASSERT_TRUE(asked);
    EXPECT_GT(stepsAfter, 0);
    EXPECT_EQ(storeGoneDuring, 0);
    EXPECT_TRUE(FWait->Label2->text().contains(QString::fromUtf8("закроется")))
        << FWait->Label2->text().toStdString();
    const QString log = FMain->RELogDSD->toPlainText();
    EXPECT_TRUE(log.endsWith(QString::fromUtf8("Операция успешно завершена"))) << log.toStdString();

    // Then the close is carried out: settings written, the store closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FMain->isVisible(); }, 3000));
    EXPECT_EQ(r.state.Db, nullptr);
    EXPECT_FALSE(r.state.MainStoreOpen);
    EXPECT_EQ(storedEvents(r.dir.file("kordan.dbs")), TwoBlocksStored);
    EXPECT_EQ(r.dump().left(128), QByteArray(1, 0x33) + QByteArray(127, 0));
    EXPECT_EQ(QDir(r.dir.file("dsd-images")).entryList({"*.bin"}).size(), 1);

    FMain->Tmr->stop();
    r.sim.quit();
}

} // namespace
} // namespace kordan
