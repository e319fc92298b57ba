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
#include "window/Windows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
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

TEST(DsdDownloadWindow, TheDemoWayThroughTheSimulatorAndTheSerialDriver) {
    test::TempDir dir;
    dir.write("scenario.json", R"({"devices":[
        {"id":"dsd","type":"DS1996","serial":"3C4D5E","blocks":[
          {"erd":"00A1F3","events":[{"time":"-1d 08:05:00","type":6,"mark":"0000A1B2"},
                                    {"time":"-1d 09:10:00","type":6,"mark":"0000A1B3"}]},
          {"erd":"00B200","events":[{"time":"-2d 22:00:00","type":6,"mark":"0000A1B2"},
                                    {"time":"-2d 22:30:00","type":1}]}]}]})");
    const QString link = dir.file("reader");
    test::ReaderSimProcess sim;
    ASSERT_TRUE(sim.start(KORDAN_SIM, dir.file("scenario.json"), link));
    auto command = [&](const QByteArray& line) {
        return sim.command(line);
    };

    dir.write("kordan.ini", "[Port]\nIndex=15\nHandle=1\n[ReadDSD]\nAutoFindERDDSD=1\n"
                            "AutoFindMarks=1\nAutoClear1996=1\n[Ports]\nCOM16=" +
                                link.toUtf8() + "\n");
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet windows(state, prompt, dir.path());
    link::SerialAdapter adapter(link::PortMap::fromFile(dir.file("kordan.ini")));
    FMain->Lib = &adapter;
    FMain->FormActivate();
    ASSERT_TRUE(state.MainStoreOpen);
    EXPECT_EQ(command("place dsd"), "ok");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.DeviceKind == DeviceDsd && FMain->BRead1996->isEnabled(); }, 5000));
    ASSERT_TRUE(FMain->CBAutoClear1996->isChecked());

    FMain->BRead1996->click();

    const QString log = FMain->RELogDSD->toPlainText();
    EXPECT_TRUE(log.endsWith(QString::fromUtf8("Операция успешно завершена"))) << log.toStdString();
    EXPECT_TRUE(FMain->Tmr->isActive());
    EXPECT_TRUE(FMain->CBAutoFindMarks->isEnabled());
    EXPECT_EQ(storedEvents(dir.file("kordan.dbs")),
              QStringList({"00A1F3 0000A1B2 08:05", "00A1F3 0000A1B3 09:10",
                           "00B200 00000000 22:30", "00B200 0000A1B2 22:00"}));
    EXPECT_GE(FMain->ErdRegister->find("00B200"), 0);
    EXPECT_GE(FMain->MarksRegister->find("0000A1B3"), 0);
    EXPECT_TRUE(FMain->RBSelectPeriod->isChecked());
    EXPECT_EQ(FMain->DTP1->date(), QDate::currentDate().addDays(-2));
    EXPECT_EQ(FMain->DTP2->date(), QDate::currentDate().addDays(-1));

    const QStringList images = QDir(dir.file("dsd-images")).entryList({"*.bin"});
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].endsWith("_0C-0000003C4D5E.bin")) << images[0].toStdString();

    // The DSD's block table is cleared; its data area is what the image kept.
    EXPECT_EQ(command("dump dsd " + dir.file("after.bin").toUtf8()), "ok");
    const QByteArray after = dir.read("after.bin");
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
    sim.quit();
}

} // namespace
} // namespace kordan
