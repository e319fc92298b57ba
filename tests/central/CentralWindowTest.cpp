// The central store from the main window: a download through the virtual bus ends in the
// central store, an installation without [Central] is left exactly as it was, and the check
// of the connection answers with one box.
#include "CentralFixture.h"
#include "app/ProgramState.h"
#include "central/CentralSender.h"
#include "central/CentralTexts.h"
#include "sim/TimeSource.h"
#include "sim/VirtualBus.h"
#include "sim/VirtualLine.h"
#include "sim/app/Scenario.h"
#include "store/Database.h"
#include "store/EventTable.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <memory>
#include <sqlite3.h>

namespace kordan {
namespace {

using test::EventSet;
using Kind = test::RecordingPrompt::Kind;

// Three ERDs' blocks: mark touches on two days and an event of another kind.
const char* const Rounds = R"({"devices":[
    {"id":"dsd","type":"DS1996","serial":"51C0DE","blocks":[
      {"erd":"00C001","events":[{"time":"-3d 06:15:00","type":6,"mark":"0000C1C1"},
                                {"time":"-3d 06:40:00","type":6,"mark":"0000C1C2"}]},
      {"erd":"00C002","events":[{"time":"-1d 23:55:00","type":6,"mark":"0000C1C1"}]},
      {"erd":"00C003","events":[{"time":"-2d 12:00:00","type":2}]}]}]})";

const QByteArray PortSection = "[Port]\nIndex=0\nHandle=1\n";

// The main window over a scratch data folder with a virtual reader on COM1.
class CentralWindowTest : public test::CentralTest {
protected:
    void TearDown() override {
        closeWindow();
        if (serverStopped && cluster().start())
            serverStopped = false; // for the tests after this one
    }

    void openWindow(const QByteArray& ini) {
        dir.write("kordan.ini", ini);
        stateHolder = std::make_unique<ProgramState>();
        windows = std::make_unique<WindowSet>(state(), prompt, dir.path());
        FMain->reader().setLibrary(&bus);
        FMain->FormActivate();
        ASSERT_TRUE(state().MainStoreOpen);
    }
    // As the user closes it: settings written, the store closed.
    void closeWindow() {
        if (!windows)
            return;
        FMain->Tmr->stop();
        FMain->FormClose();
        FMain->reader().setLibrary(nullptr);
        windows.reset();
    }

    QByteArray centralSection(const QString& connection, const QString& site = "north") const {
        return "[Central]\nConnection=" + connection.toUtf8() + "\nSite=" + site.toUtf8() + "\n";
    }

    void downloadRounds() {
        sim::ScenarioResult loaded =
            sim::parseScenario(Rounds, ".", QDateTime::currentDateTime(), &clock);
        ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
        line.put(std::move(loaded.scenario.devices.at(0).device));
        FMain->TmrTimer();
        ASSERT_TRUE(FMain->BRead1996->isEnabled());
        FMain->BRead1996->click();
        ASSERT_TRUE(FMain->RELogDSD->toPlainText().endsWith(
            QString::fromUtf8("Операция успешно завершена")))
            << FMain->RELogDSD->toPlainText().toStdString();
    }

    EventSet localEvents() {
        EventSet set;
        store::Statement st(*state().Db,
                            "SELECT event_erd, event_mark, event_date, event_time FROM events;");
        while (st.step() == SQLITE_ROW)
            set.insert({st.text(0), st.text(1), st.text(2), st.text(3)});
        return set;
    }

    QString stateLine() const { return FMain->findChild<QLabel*>("LCentralState")->text(); }
    bool allSent() const {
        return stateLine().contains(QString::fromUtf8("всё отправлено"), Qt::CaseInsensitive);
    }
    QToolButton* checkButton() const { return FMain->findChild<QToolButton*>("BCheckCentral"); }

    bool serverStopped = false;
    test::TempDir dir;
    std::unique_ptr<ProgramState> stateHolder;
    ProgramState& state() const { return *stateHolder; }
    test::RecordingPrompt prompt;
    std::unique_ptr<WindowSet> windows;
    sim::ManualClock clock{1'000'000};
    sim::VirtualLine line;
    sim::VirtualBus bus{line};
};

TEST_F(CentralWindowTest, ADownloadEndsInTheCentralStoreAndTheSectionSurvivesTheClose) {
    const QByteArray ini = PortSection + centralSection(settings("north").connection);
    ASSERT_NO_FATAL_FAILURE(openWindow(ini));
    const central::CentralSettings before = central::readCentralSettings(dir.file("kordan.ini"));
    ASSERT_TRUE(before.configured());

    ASSERT_NO_FATAL_FAILURE(downloadRounds());
    const EventSet local = localEvents();
    ASSERT_EQ(local.size(), 4u);
    // The window does not wait for the server: the events arrive in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSent(); }, 30000)) << stateLine().toStdString();
    EXPECT_EQ(centralEvents("north"), local);
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_EQ(FMain->findChild<QLabel*>("LCentralSite")->text(), "north");

    // The close keeps the section as it was; the store lets go of its file.
    closeWindow();
    EXPECT_EQ(central::readCentralSettings(dir.file("kordan.ini")), before);
}

TEST_F(CentralWindowTest, ADownloadWhileTheServerIsAwayIsSentWhenItIsBack) {
    ASSERT_TRUE(cluster().stop());
    serverStopped = true;
    const QByteArray ini = PortSection + centralSection(settings("east").connection, "east");
    ASSERT_NO_FATAL_FAILURE(openWindow(ini));
    ASSERT_NO_FATAL_FAILURE(downloadRounds());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return stateLine().contains(QString::fromUtf8("ожидают отправки событий: 4"),
                                        Qt::CaseInsensitive);
        },
        20000))
        << stateLine().toStdString();
    // One calm line, never a box.
    EXPECT_TRUE(prompt.boxes.empty());
    ASSERT_TRUE(cluster().start());
    serverStopped = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSent(); }, 90000)) << stateLine().toStdString();
    EXPECT_EQ(centralEvents("east"), localEvents());
    EXPECT_TRUE(prompt.boxes.empty());
}

// Everything a run without [Central] writes, compared with a second run: the settings file
// byte for byte, and the store's tables and triggers.
TEST_F(CentralWindowTest, WithoutTheSectionNothingIsSentAndNothingChanges) {
    auto storeObjects = [&] {
        QStringList names;
        store::Statement st(*state().Db, "SELECT type || ' ' || name FROM sqlite_master;");
        while (st.step() == SQLITE_ROW)
            names << st.text(0);
        names.sort();
        return names;
    };
    ASSERT_NO_FATAL_FAILURE(openWindow(PortSection));
    const QStringList objects = storeObjects();
    ASSERT_NO_FATAL_FAILURE(downloadRounds());
    EXPECT_EQ(localEvents().size(), 4u);
    EXPECT_EQ(storeObjects(), objects);
    EXPECT_FALSE(objects.join(' ').contains("central")) << objects.join(' ').toStdString();
    EXPECT_FALSE(checkButton()->isEnabled());
    EXPECT_EQ(stateLine(), QString::fromUtf8(central::texts::NotConfigured));
    closeWindow();
    const QByteArray written = dir.read("kordan.ini");
    EXPECT_FALSE(written.contains("Central")) << written.toStdString();

    ASSERT_NO_FATAL_FAILURE(openWindow(written));
    EXPECT_EQ(storeObjects(), objects);
    closeWindow();
    EXPECT_EQ(dir.read("kordan.ini"), written);
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(CentralWindowTest, TheCheckAnswersWithOneBox) {
    ASSERT_TRUE(cluster().createRole("guard", "right-one"));
    struct Case {
        const char* name;
        QString connection;
        Kind kind;
        QString text; // what the box's text begins with
    };
    const QString viaSocket = cluster().socketConnection(db_, "guard");
    const Case cases[] = {
        {"right password",
         viaSocket + " passfile=" + cluster().passFile("right.pgpass", "guard", "right-one"),
         Kind::Information, QString::fromUtf8("Связь с центральным хранилищем есть")},
        {"wrong password",
         viaSocket + " passfile=" + cluster().passFile("wrong.pgpass", "guard", "wrong-one"),
         Kind::Error, QString::fromUtf8(central::texts::NoConnection)},
        {"password in the string", viaSocket + " password=right-one", Kind::Error,
         QString::fromUtf8(central::texts::PasswordInSettings)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openWindow(PortSection + centralSection(c.connection)));
        prompt.boxes.clear();
        ASSERT_TRUE(checkButton()->isEnabled());
        checkButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.boxes.empty(); }, 30000));
        // The answer is in; nothing else follows it.
        QTest::qWait(300);
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_EQ(prompt.boxes[0].kind, c.kind);
        EXPECT_TRUE(prompt.boxes[0].text.startsWith(c.text)) << prompt.boxes[0].text.toStdString();
        EXPECT_EQ(prompt.boxes[0].caption, QString::fromUtf8("Центральное хранилище"));
        EXPECT_TRUE(checkButton()->isEnabled());
        closeWindow();
        prompt.boxes.clear();
    }
}

// The table as text, cell by cell, with its merged areas.
QStringList tableText(const store::EventTable& t) {
    QStringList cells;
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < store::EventTable::Columns; ++c)
            cells << t.cell(r, c).text;
    for (const store::CellSpan& s : t.spans())
        cells << QStringLiteral("span %1 %2 %3 %4")
                     .arg(s.row)
                     .arg(s.column)
                     .arg(s.rows)
                     .arg(s.columns);
    return cells;
}

// The head office view runs the events page's query on the central store: for the site
// that sent, the same grid as the local query; for another site, nothing of this one's.
TEST_F(CentralWindowTest, TheHeadOfficeGridEqualsTheLocalQuery) {
    ASSERT_NO_FATAL_FAILURE(
        openWindow(PortSection + centralSection(settings("west").connection, "west")));
    auto* view = FMain->findChild<QPushButton*>("BCentralView");
    auto* sites = FMain->findChild<QComboBox*>("CBCentralSite");
    ASSERT_TRUE(view && sites);
    // Nothing sent yet: the server has no tables to read, and the view says so once.
    view->click();
    EXPECT_FALSE(view->isChecked());
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].kind, Kind::Information);
    prompt.boxes.clear();

    ASSERT_NO_FATAL_FAILURE(downloadRounds());
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSent(); }, 30000)) << stateLine().toStdString();
    sql("INSERT INTO kordan.sites (site) VALUES ('other') ON CONFLICT DO NOTHING");

    FMain->RBSelectERDAll->setChecked(true);
    FMain->RBSelectPeriod->setChecked(true);
    FMain->DTP1->setDate(QDate::currentDate().addDays(-5));
    FMain->DTP2->setDate(QDate::currentDate());
    FMain->BGetSelectClick();
    ASSERT_TRUE(FMain->EventsTable);
    const QStringList local = tableText(*FMain->EventsTable);
    ASSERT_EQ(FMain->EventsTable->events(), 4);

    view->click();
    ASSERT_TRUE(view->isChecked());
    ASSERT_EQ(sites->count(), 3); // every site, then "other" and "west" in order
    for (int i : {0, 2}) {
        sites->setCurrentIndex(i);
        FMain->BGetSelectClick();
        ASSERT_TRUE(FMain->EventsTable);
        EXPECT_EQ(tableText(*FMain->EventsTable), local) << sites->currentText().toStdString();
        EXPECT_TRUE(FMain->BPrnSelect->isEnabled());
    }
    sites->setCurrentIndex(1);
    FMain->BGetSelectClick();
    EXPECT_EQ(FMain->EventsTable->events(), 0);
    EXPECT_TRUE(prompt.boxes.empty());

    // Closed again, the query reads the local store.
    view->click();
    EXPECT_FALSE(sites->isEnabled());
    FMain->BGetSelectClick();
    EXPECT_EQ(tableText(*FMain->EventsTable), local);
}

} // namespace
} // namespace kordan
