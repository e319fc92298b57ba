/*
 * Drives the main window's store administration page against real store files. The fixture builds
 * a main store with five events around the turn of 2012 to 2013 and a second store in another
 * folder, saves that store's bytes, starts the window and drops the message boxes shown at
 * start-up. The tests then switch between stores with the radio buttons and the folder dialog and
 * read the store information labels. They delete events by date range or all at once, checking the
 * boxes recorded by the prompt, the rows left in the events table and the settings file written on
 * close.
 */
#include "store/Register.h"
#include "store/RegisterUpdate.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/store/StoreWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace kordan::test {
namespace {

// The five event dates run from 31.12.2012 to 01.02.2013, so the first and last dates are known,
// and a January 2013 range holds exactly the middle three.
const std::vector<FixtureEvent> Events = {
    {"000001", "00000001", "31.12.2012", "23:59"}, {"000001", "00000001", "01.01.2013", "00:00"},
    {"000001", "00000002", "15.01.2013", "12:00"}, {"000002", "00000001", "31.01.2013", "08:30"},
    {"000002", "00000001", "01.02.2013", "08:30"},
};

class MainAdminTest : public StoreWindowTest {
protected:
    void SetUp() override {
        StoreWindowTest::SetUp();
        // The main store has one mark named a, which the grid shows when the main store is back in
        // use.
        makeStore(mainPath(), {{"00000001", "a"}}, {{"000001", "b"}}, Events);
        makeStore(other.file("kordan.dbs"), {{"00000009", "\xC4\xE0\xEB\xFC"}}, // Даль
                  {{"000009", "x"}}, {{"000009", "00000009", "05.05.2011", "05:05"}});
        // The other store's file bytes are saved so a test can show that viewing that store never
        // writes to it.
        otherBytes = fileBytes(other.file("kordan.dbs"));
        start();
        // Start-up boxes are discarded here, so later counts see only what each step shows.
        takeBoxes();
    }

    // Confirms the folder dialog with folder, or cancels it when folder is empty.
    void answerFolder(const QString& folder) {
        // The folder dialog is modal and blocks the call that opens it, so the answer is queued to
        // run inside the dialog's own event loop. If the dialog is not showing by then, nothing is
        // done.
        QTimer::singleShot(0, [folder] {
            if (!test::dialog<QFileDialog>(FMain, "FldrDlg")->isVisible())
                return;
            if (folder.isEmpty()) {
                test::dialog<QFileDialog>(FMain, "FldrDlg")->reject();
                return;
            }
            test::dialog<QFileDialog>(FMain, "FldrDlg")->setDirectory(folder);
            static_cast<QDialog*>(test::dialog<QFileDialog>(FMain, "FldrDlg"))
                ->accept(); // as "Choose" does
        });
    }

    // Reads the main store's event dates in insertion order straight from the file, bypassing the
    // window.
    QStringList storedDates() {
        QStringList out;
        for (const auto& row :
             RawDb(mainPath()).rows("SELECT event_date FROM events ORDER BY rowid"))
            out << QString::fromLatin1(row[0]);
        return out;
    }

    TempDir other;
    QByteArray otherBytes;
};

TEST_F(MainAdminTest, InfoShowsSizeAndFirstAndLastDates) {
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), "31.12.2012");
    EXPECT_EQ(test::widget<QLabel>(FMain, "LLastDate")->text(), "01.02.2013");
    EXPECT_TRUE(test::widget<QLabel>(FMain, "LSizeDB")->text().endsWith(u(" байт)")));

    const QString nbsp(QChar(0x00A0));
    // 1025 bytes is past 1024 and shows in kilobytes followed by the exact count. 1024 bytes shows
    // as a bare number. The exact count groups thousands with a no-break space.
    FMain->InfoDB(dir.write("1025", QByteArray(1025, 'x')));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LSizeDB")->text(),
              u("1,00 КБ (1") + nbsp + u("025 байт)"));
    FMain->InfoDB(dir.write("1024", QByteArray(1024, 'x')));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LSizeDB")->text(), u("1024(1") + nbsp + u("024 байт)"));
    // A missing file shows the query error text instead of a size.
    FMain->InfoDB(dir.file("missing.dbs"));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LSizeDB")->text(), u("[Ошибка запроса]"));

    // With the store handle dropped, neither date can be read, and both labels show the same error
    // text.
    state.Db.reset();
    FMain->InfoDB(mainPath());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), u("[Ошибка запроса]"));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LLastDate")->text(), u("[Ошибка запроса]"));
}

TEST_F(MainAdminTest, OtherStoreIsViewedReadOnlyAndNeverWritten) {
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPathDB")->text(),
              dir.path()); // the main store's folder
    // A folder is already known before the radio button is checked, so the other store opens at
    // once without the folder dialog.
    state.StoragePath = other.path();
    test::widget<QRadioButton>(FMain, "RBSetPathDB")->setChecked(true);
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("Удаленное хранилище успешно подключено."));
    EXPECT_EQ(boxes[0].kind, Kind::Information);
    EXPECT_TRUE(state.OtherStoreOpen);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPathDB")->text(), other.path());
    EXPECT_FALSE(state.MainStoreOpen);
    EXPECT_EQ(gridColumn("ASGMarks", 2), QStringList({u("Даль")}));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LLastDate")->text(), "05.05.2011");
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled());
    // While the other store is open, every button that would change stored data is disabled.
    for (QToolButton* b : test::widgets<QToolButton>(
             FMain, {"BDelEvents", "BToArchive", "BFromArchive", "BDelMark", "BDelERD"}))
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    test::widget<QRadioButton>(FMain, "RBDelEventsDate")->setChecked(true);
    EXPECT_FALSE(
        test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled()); // even with a valid range

    // Whatever would write is refused or does nothing.
    auto seen = answerEdit(u("changed"));
    // A double click on a mark's name must not offer an edit, because seen stays empty.
    FMain->ASGMarksDblClickCell(1, 2);
    QApplication::processEvents();
    EXPECT_FALSE(seen->has_value());
    // Yes answers are ready in case any question is asked, yet none of these direct calls may show
    // a box.
    prompt.answers = {true, true, true};
    FMain->BDelEventsClick();
    selectRows("ASGMarks", {0});
    FMain->BDelMarkClick(test::widget<QToolButton>(FMain, "BDelMark"));
    state.DeviceRom = 0x0000000000000501ull;
    FMain->BAddMarkClick();
    EXPECT_EQ(updateErds({"000009", "000010"}).errors, 1);
    EXPECT_TRUE(takeBoxes().empty());

    // Back to the main store, then the program closes.
    test::widget<QRadioButton>(FMain, "RBDefPathDB")->setChecked(true);
    boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("Основное хранилище успешно подключено."));
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BSetPathDB")->isEnabled());
    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_EQ(gridColumn("ASGMarks", 2), QStringList({"a"}));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPathDB")->text(),
              dir.path());                      // the folder of the store in use
    EXPECT_EQ(state.StoragePath, other.path()); // the other one kept for next time

    // So after a restart on the main store with the other folder remembered.
    FMain->FormClose();
    // The main store was in use at close, so UsePath=0 is saved. create and FormActivate then
    // rebuild the window from that settings file, which keeps the other folder.
    ASSERT_TRUE(fileBytes(dir.file("kordan.ini")).contains("UsePath=0"));
    create();
    FMain->FormActivate();
    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_EQ(state.StoragePath, other.path());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPathDB")->text(), dir.path());
    test::widget<QRadioButton>(FMain, "RBSetPathDB")->setChecked(true);
    FMain->FormClose();
    // Opening the other store after the restart and closing again must leave its file unchanged
    // byte for byte, with no new files beside it.
    EXPECT_EQ(fileBytes(other.file("kordan.dbs")), otherBytes);
    // The choice is kept for the next start.
    const QByteArray ini = fileBytes(dir.file("kordan.ini"));
    EXPECT_TRUE(ini.contains("UsePath=1")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Path=" + other.path().toUtf8())) << ini.toStdString();
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList({"kordan.dbs"}));
}

TEST_F(MainAdminTest, FolderDialogChoosesTheOtherStore) {
    auto opened = std::make_shared<bool>(false);
    // This is queued before the click because the dialog opens modally inside setChecked. The
    // lambda records that the dialog was showing and then cancels it.
    QTimer::singleShot(0, [opened] {
        *opened = test::dialog<QFileDialog>(FMain, "FldrDlg")->isVisible();
        test::dialog<QFileDialog>(FMain, "FldrDlg")->reject();
    });
    test::widget<QRadioButton>(FMain, "RBSetPathDB")
        ->setChecked(true); // no folder known: the dialog opens at once
    EXPECT_TRUE(*opened);
    // A cancelled choice leaves the radio button checked and the choose button enabled for another
    // try.
    EXPECT_TRUE(test::widget<QRadioButton>(FMain, "RBSetPathDB")->isChecked());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BSetPathDB")->isEnabled());
    EXPECT_TRUE(state.MainStoreOpen); // cancelled: the main store stays open

    // An empty answer cancels the dialog, so nothing changes and no box appears.
    answerFolder({});
    FMain->BSetPathDBClick();
    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_TRUE(takeBoxes().empty());

    answerFolder(other.path());
    FMain->BSetPathDBClick();
    // The paths are compared as QDir so that different spellings of the same folder still match.
    EXPECT_EQ(QDir(state.StoragePath), QDir(other.path()));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPathDB")->text(), state.StoragePath);
    EXPECT_TRUE(state.OtherStoreOpen);
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("Удаленное хранилище успешно подключено."));

    // Another folder without a store: the library's error, no store open.
    TempDir empty;
    answerFolder(empty.path());
    FMain->BSetPathDBClick();
    EXPECT_FALSE(state.OtherStoreOpen);
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled());
    EXPECT_EQ(takeBoxes().size(), 1u);
    // Opening a folder that has no store must not create a store file there.
    EXPECT_FALSE(QFileInfo::exists(QDir(empty.path()).filePath("kordan.dbs")));
}

TEST_F(MainAdminTest, DeleteButtonFollowsTheChoiceAndTheDates) {
    // All events is the starting choice and needs no dates, so deletion is allowed at once.
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled()); // all events
    test::widget<QRadioButton>(FMain, "RBDelEventsDate")->setChecked(true);
    EXPECT_TRUE(test::widget<QDateEdit>(FMain, "DTP3")->isEnabled());
    // A range that ends before it starts disables deletion. Equal start and end dates, set next,
    // are allowed.
    test::widget<QDateEdit>(FMain, "DTP3")->setDate(QDate(2013, 2, 1));
    test::widget<QDateEdit>(FMain, "DTP4")->setDate(QDate(2013, 1, 31));
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled());
    test::widget<QDateEdit>(FMain, "DTP4")->setDate(QDate(2013, 2, 1));
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled());
    // This backwards range is ignored while All is chosen, and it disables deletion again as soon
    // as the date choice returns.
    test::widget<QDateEdit>(FMain, "DTP4")->setDate(QDate(2013, 1, 1));
    test::widget<QRadioButton>(FMain, "RBDelEventsAll")->setChecked(true);
    EXPECT_FALSE(test::widget<QDateEdit>(FMain, "DTP3")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled());
    test::widget<QRadioButton>(FMain, "RBDelEventsDate")->setChecked(true);
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled());
}

TEST_F(MainAdminTest, EventsAreDeletedByDatesOrAllAfterTheQuestion) {
    test::widget<QRadioButton>(FMain, "RBDelEventsDate")->setChecked(true);
    test::widget<QDateEdit>(FMain, "DTP3")->setDate(QDate(2013, 1, 1));
    test::widget<QDateEdit>(FMain, "DTP4")->setDate(QDate(2013, 1, 31));

    // Answering no deletes nothing, and the question is the only box shown.
    prompt.answers = {false};
    FMain->BDelEventsClick();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("Вы действительно хотите удалить выбранные события?"));
    EXPECT_EQ(boxes[0].caption, u("Подтверждение"));
    EXPECT_EQ(storedDates().size(), 5);

    prompt.answers = {true};
    FMain->BDelEventsClick();
    boxes = takeBoxes();
    // After a yes there are two boxes: the question and then the success message.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].kind, Kind::Information);
    EXPECT_EQ(boxes[1].text, u("События успешно удалены из хранилища."));
    EXPECT_EQ(boxes[1].caption, u("Сообщение"));
    // The January 2013 range removes the three events inside it, its end date included. The first
    // date stays 31.12.2012.
    EXPECT_EQ(storedDates(), QStringList({"31.12.2012", "01.02.2013"}));
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), "31.12.2012");

    test::widget<QRadioButton>(FMain, "RBDelEventsAll")->setChecked(true);
    prompt.answers = {true};
    FMain->BDelEventsClick();
    boxes = takeBoxes();
    EXPECT_EQ(boxes[0].text, u("Вы действительно хотите удалить все события?"));
    EXPECT_TRUE(storedDates().isEmpty());
    // With no events left, both date labels are empty rather than showing the error text.
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), "");
    EXPECT_EQ(test::widget<QLabel>(FMain, "LLastDate")->text(), "");
}

TEST_F(MainAdminTest, FailedEventDeletionKeepsEveryEvent) {
    // A trigger that aborts every delete makes the deletion fail inside the store, so the error
    // box can be checked and all five events found still in place.
    RawDb(mainPath())
        .exec("CREATE TRIGGER keep BEFORE DELETE ON events BEGIN "
              "SELECT RAISE(ABORT,'kept'); END;");
    prompt.answers = {true};
    FMain->BDelEventsClick();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].kind, Kind::Error);
    EXPECT_EQ(boxes[1].text,
              u("При удалении событий произошла ошибка.\r\nДанные не были удалены из хранилища."));
    EXPECT_EQ(boxes[1].caption, u("Ошибка удаления"));
    EXPECT_EQ(storedDates().size(), 5);
}

} // namespace
} // namespace kordan::test
