/*
 * Tests the main window's event archive. Unloading moves the events of the date range from the
 * main store into a new archive file next to the program, and loading puts an archive's events
 * back in through the file dialog. Each test starts from a freshly made store of five fixture
 * events, three of them inside the range, and keeps their rows in before so it can prove nothing
 * was lost or added. Message boxes are collected by takeBoxes, and answerOpen makes the file
 * dialog return a chosen answer while recording what it showed. A table of failure cases drives
 * each error path and checks that the store, the folder and the chosen file stay as they were.
 */
#include "store/Database.h"
#include "support/ReadOnlyFile.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/store/StoreWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <sqlite3.h>

namespace kordan::test {
namespace {

using Rows = std::vector<std::vector<QByteArray>>;

// Ordering by all four columns makes the row lists independent of insertion order, so a load can
// be checked against before with plain equality.
const char* const AllEvents = "SELECT * FROM events ORDER BY 1,2,3,4";
// The file name an unload of the range set in begin is expected to produce; its date parts follow
// the range's first and last days.
const QString Name = "0097761600-31-12-2012-15-01-2013.dbs";

// Five events over two ERD numbers. The range set in begin takes the first three, so an unload
// leaves two in the store and puts three in the archive.
const std::vector<FixtureEvent> Events = {
    {"000001", "00000001", "31.12.2012", "23:59"}, {"000001", "00000001", "01.01.2013", "00:00"},
    {"000001", "00000002", "15.01.2013", "12:00"}, {"000002", "00000001", "31.01.2013", "08:30"},
    {"000002", "00000001", "01.02.2013", "08:30"},
};

// Shared by several failure cases below.
const QString UnloadFailed = u("Не удалось выгрузить события из хранилища в архив.\r\n"
                               "Перезапустите программу и выполните операцию еще раз.");
const QString LoadFailed = u("Не удалось загрузить события в хранилище из архива.\r\n"
                             "Перезапустите программу и выполните операцию еще раз.");

// Adds three things to the store-window fixture: a program started over a fresh store, a captured
// file dialog, and helpers that read the store's events and list the archive files.
class MainArchiveTest : public StoreWindowTest {
protected:
    void SetUp() override {
        StoreWindowTest::SetUp();
        // Every test starts in the temporary folder; a test needing another folder calls begin
        // again.
        begin(dir.path());
    }

    // The program in folder, its store made there with the events, the range set.
    void begin(const QString& folder) {
        // The window set is dropped first so the old program lets go of the store before its file
        // is removed and made anew. The failure loop calls begin once per case, so this also runs
        // between cases.
        ws.reset();
        QFile::remove(folder + "/kordan.dbs");
        // One mark and one ERD go in beside the events, so the store holds more than its events
        // table.
        makeStore(folder + "/kordan.dbs", {{"00000001", "a"}}, {{"000001", "b"}}, Events);
        ws = std::make_unique<WindowSet>(state, prompt, world.outside(folder));
        // The boxes raised by opening are taken at once, so each test sees only the boxes from its
        // own actions.
        FMain->OpenBase(true);
        takeBoxes();
        world.now = QDateTime(QDate(2013, 2, 5), QTime(12, 0));
        // Each setDate fires the change handlers, which also decide whether the archive buttons
        // are enabled.
        test::widget<QDateEdit>(FMain, "DTP5")->setDate(QDate(2012, 12, 31));
        test::widget<QDateEdit>(FMain, "DTP6")->setDate(QDate(2013, 1, 15));
        // Taken after the range is set and before any action. The copy failure case retakes it
        // after rebuilding the table.
        before = events();
    }

    // The load dialog answers with file; what it showed is kept.
    void answerOpen(const QString& file) {
        // The hook runs while the dialog is shown, so it records what a user would see, including
        // the name field. An empty returned file stands for a cancelled dialog.
        world.fileDialog = [this, file](QFileDialog* d) {
            dialogTitle = d->windowTitle();
            dialogFilters = d->nameFilters();
            dialogSuffix = d->defaultSuffix();
            dialogFolder = d->directory().absolutePath();
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            // "(none)" marks a dialog without that line edit, so a missing field fails the name
            // check instead of crashing.
            dialogName = name ? name->text() : "(none)";
            return file;
        };
    }

    // Reads the store file afresh on each call, in AllEvents order.
    Rows events() { return RawDb(state.ExeDir + "kordan.dbs").rows(AllEvents); }
    QStringList archives() const {
        // The *.dbs* pattern also catches leftover .part files, so a list of only kordan.dbs
        // proves no partial archive survived. Sorting by name keeps the expected lists stable.
        return QDir(state.ExeDir).entryList({"*.dbs*"}, QDir::Files, QDir::Name);
    }

    Rows before;
    // Filled in by the answerOpen hook during the last dialog shown.
    QString dialogTitle, dialogSuffix, dialogFolder, dialogName;
    QStringList dialogFilters;
};

// A start after the end disables both buttons, and an equal start and end enables them again.
TEST_F(MainArchiveTest, ButtonsFollowTheRangeAndTheMainStore) {
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BToArchive")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BFromArchive")->isEnabled());
    test::widget<QDateEdit>(FMain, "DTP5")->setDate(QDate(2013, 1, 16));
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BToArchive")->isEnabled());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BFromArchive")->isEnabled());
    test::widget<QDateEdit>(FMain, "DTP6")->setDate(QDate(2013, 1, 16));
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BToArchive")->isEnabled());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BFromArchive")->isEnabled());
    state.MainStoreOpen = false;
    state.OtherStoreOpen = true;
    // The store flags are changed in state directly, which no widget reports, so the change
    // handler is called by hand to refresh the buttons.
    FMain->DTP5Change();
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BToArchive")->isEnabled());
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BFromArchive")->isEnabled());
}

TEST_F(MainArchiveTest, UnloadThenLoadThroughTheButtons) {
    // The unload writes the archive under Name, and the first-date label moves to the earliest
    // event left in the store.
    test::widget<QToolButton>(FMain, "BToArchive")->click();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Information);
    EXPECT_EQ(boxes[0].text, u("События успешно выгружены из хранилища в архив."));
    EXPECT_EQ(boxes[0].caption, u("Сообщение"));
    EXPECT_EQ(archives(), QStringList({Name, "kordan.dbs"}));
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(RawDb(dir.file(Name)).rows(AllEvents).size(), 3u);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(),
              "31.01.2013"); // the facts are read again

    // A cancelled dialog does nothing.
    answerOpen({});
    // An empty answer loads nothing, raises no box and keeps the archive.
    test::widget<QToolButton>(FMain, "BFromArchive")->click();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_TRUE(QFileInfo::exists(dir.file(Name)));

    answerOpen(dir.file(Name));
    // The name field gets a stale value before the click. The hook then expects it empty, so the
    // dialog must clear the name kept from an earlier choice.
    test::dialog<QFileDialog>(FMain, "OpnDlg")
        ->findChild<QLineEdit*>("fileNameEdit")
        ->setText("kordan.dbs"); // chosen before
    test::widget<QToolButton>(FMain, "BFromArchive")->click();
    EXPECT_EQ(dialogName, "");
    EXPECT_EQ(dialogTitle, u("Загрузить события из архива"));
    EXPECT_EQ(dialogFilters, QStringList({u("Архивный файл БД (*.dbs)")}));
    EXPECT_EQ(dialogSuffix, "dbs");
    // The dialog opens in the program folder.
    EXPECT_EQ(dialogFolder, QDir(dir.path()).absolutePath());
    boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Information);
    EXPECT_EQ(boxes[0].text, u("События успешно загружены в хранилище из архива."));
    EXPECT_EQ(boxes[0].caption, u("Сообщение"));
    // A full load removes the emptied archive and gives back exactly the starting rows.
    EXPECT_EQ(archives(), QStringList({"kordan.dbs"}));
    EXPECT_EQ(events(), before);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), "31.12.2012");
}

TEST_F(MainArchiveTest, EveryFailureHasItsBoxAndLosesNothing) {
    // Holds the files offered for loading, outside the program folder.
    TempDir other;
    // Each case has its name, whether it loads or unloads, and an arrange step. The step breaks
    // one thing after begin and returns the file to load, empty for unloads. Then come the
    // expected text and caption; an empty text only demands some text.
    const struct {
        const char* name;
        bool load;
        std::function<QString()> arrange; // the file to load
        QString text;
        QString caption;
    } cases[] = {
        {"no folder to create the archive in",
         false,
         [&] {
             // The program folder now points into a missing subfolder, so the archive file cannot
             // be created.
             state.ExeDir = dir.file("gone/");
             return QString();
         },
         {},
         u("Ошибка создания архивного файла")},
        {"attach", false,
         [&] {
             // A limit of zero attached databases makes the ATTACH step fail.
             sqlite3_limit(state.Db->handle(), SQLITE_LIMIT_ATTACHED, 0);
             return QString();
         },
         UnloadFailed, u("Ошибка [ATTACH]")},
        {"create table", false,
         [&] {
             // query_only refuses every write on the connection, so the CREATE TABLE step fails.
             state.Db->exec("PRAGMA query_only=1;");
             return QString();
         },
         UnloadFailed, u("Ошибка [CREATE TABLE]")},
        {"copy", false,
         [&] {
             // The table is rebuilt with no constraints and gets a second copy of an in-range row,
             // so copying the range into the archive fails. before is retaken because the store
             // now holds six rows.
             state.Db->exec("ALTER TABLE events RENAME TO old;"
                            "CREATE TABLE events(event_erd, event_mark, event_date, event_time);"
                            "INSERT INTO events SELECT * FROM old; DROP TABLE old;"
                            "INSERT INTO events VALUES('000001','00000001','01.01.2013','00:00');");
             before = events();
             return QString();
         },
         u("Не удалось выгрузить события в архив.\r\nПерезапустите программу и выполните "
           "операцию еще раз."),
         u("Ошибка")},
        {"delete", false,
         [&] {
             // The trigger aborts every delete, so the copy succeeds but removing the copied
             // events fails. The archive list checked below still demands that no archive remains.
             state.Db->exec("CREATE TRIGGER keep BEFORE DELETE ON events BEGIN "
                            "SELECT RAISE(ABORT,'kept'); END;");
             return QString();
         },
         u("Не удалось выгрузить события из хранилища.\r\nПерезапустите программу и выполните "
           "операцию еще раз."),
         u("Ошибка")},
        {"missing file", true, [&] { return other.file("none.dbs"); },
         u("Невозможно выполнить операцию.\r\nФайл не существует."), u("Ошибка")},
        {"the main store by another path", true,
         [&] {
             // A symbolic link reaches the main store under another name, so comparing names alone
             // would not catch it.
             QFile::link(mainPath(), other.file("store.dbs"));
             return other.file("store.dbs");
         },
         u("Невозможно выполнить операцию.\r\nВыбранный файл является основным хранилищем "
           "системы."),
         u("Ошибка")},
        {"not a database", true, [&] { return other.write("junk.dbs", QByteArray(2048, 'j')); },
         LoadFailed, u("Ошибка [ATTACH]")},
        {"no events table", true, [&] { return other.write("empty.dbs", {}); }, LoadFailed,
         u("Ошибка")},
        {"events partly in the store", true,
         [&] {
             // Events[2] is already in the store, so the message counts 1 of 2. marks and erd are
             // dropped so that only the events table is left.
             makeStore(other.file("partly.dbs"), {}, {},
                       {{"000009", "00000009", "05.05.2011", "05:05"}, Events[2]});
             RawDb(other.file("partly.dbs")).exec("DROP TABLE marks; DROP TABLE erd;");
             return other.file("partly.dbs");
         },
         u("Невозможно выполнить операцию.\r\n1 из 2 событий архива уже есть в хранилище. Файл "
           "не изменен."),
         u("Ошибка")},
        {"an events table of five columns", true,
         [&] {
             // The first four columns match, but the fifth makes the table's shape differ.
             RawDb(other.file("five.dbs"))
                 .exec("CREATE TABLE events(event_erd, event_mark, event_date, event_time, note);"
                       "INSERT INTO events VALUES('000009','00000009','05.05.2011','05:05','x');");
             return other.file("five.dbs");
         },
         u("Невозможно выполнить операцию.\r\nТаблица событий выбранного файла имеет другие "
           "столбцы, чем у архива событий. Файл не изменен."),
         u("Ошибка")},
        {"another installation's store", true,
         [&] {
             // makeStore leaves a marks table with a row in it, so this file holds more than
             // events.
             makeStore(other.file("kordan.dbs"), {{"00000009", "x"}}, {},
                       {{"000009", "00000009", "05.05.2011", "05:05"}});
             return other.file("kordan.dbs");
         },
         u("Невозможно выполнить операцию.\r\nВыбранный файл не является архивом событий: "
           "кроме событий в нем хранятся другие данные. Файл не изменен."),
         u("Ошибка")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts over, so breakage from one case cannot leak into the next.
        begin(dir.path());
        const QString file = c.arrange();
        // The chosen file's bytes are kept before the click so a failed load can be shown to leave
        // it untouched.
        const QByteArray bytes = c.load ? fileBytes(file) : QByteArray();
        if (c.load) {
            answerOpen(file);
            test::widget<QToolButton>(FMain, "BFromArchive")->click();
        } else {
            test::widget<QToolButton>(FMain, "BToArchive")->click();
        }
        const std::vector<Box> boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Kind::Error);
        if (!c.text.isEmpty())
            EXPECT_EQ(boxes[0].text, c.text);
        else
            EXPECT_FALSE(boxes[0].text.isEmpty());
        EXPECT_EQ(boxes[0].caption, c.caption);
        // Restored before the checks because the first case moved ExeDir, and events and archives
        // both read from it.
        state.ExeDir = dir.path() + "/";
        EXPECT_EQ(events(), before);
        // No archive and no partial file may remain after any failure.
        EXPECT_EQ(archives(), QStringList({"kordan.dbs"}));
        if (c.load) {
            EXPECT_EQ(fileBytes(file), bytes);
        }
    }
}

// The cursor shape while the store takes each loaded event in.
void cursorNow(sqlite3_context* ctx, int, sqlite3_value**) {
    // -1 stands for no override cursor, so an insert made without the wait cursor shows up as its
    // own value.
    const QCursor* c = QApplication::overrideCursor();
    sqlite3_result_int(ctx, c ? int(c->shape()) : -1);
}

TEST_F(MainArchiveTest, LoadingShowsAWaitCursorAndSaysWhatBecameOfTheFile) {
    test::widget<QToolButton>(FMain, "BToArchive")->click();
    takeBoxes();
    const QString archive = dir.file(Name);
    const QString copy = dir.file("copy.dbs");
    ASSERT_TRUE(QFile::copy(archive, copy));
    // Registered on the program's own connection, so the trigger below can call it while the load
    // inserts into main.events.
    sqlite3_create_function(state.Db->handle(), "cursor_now", 0, SQLITE_UTF8, nullptr, cursorNow,
                            nullptr, nullptr);
    // The temp trigger records the cursor shape once per inserted event, which shows the cursor
    // during the load and not only around it.
    state.Db->exec("CREATE TEMP TABLE cursors(shape);"
                   "CREATE TEMP TRIGGER seen AFTER INSERT ON main.events BEGIN "
                   "INSERT INTO cursors VALUES(cursor_now()); END;");

    // The emptied archive cannot be removed: said, not hidden behind "loaded".
    world.removeArchive = [](const QString&) {
        // Every removal attempt fails.
        return false;
    };
    answerOpen(archive);
    test::widget<QToolButton>(FMain, "BFromArchive")->click();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Warning);
    EXPECT_EQ(boxes[0].text, u("События успешно загружены в хранилище из архива, но архивный файл "
                               "удалить не удалось: ") +
                                 archive + u("\r\nВ нем больше нет событий, удалите его вручную."));
    EXPECT_EQ(events(), before);
    // The override cursor is restored once the load ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // DISTINCT collapses the shapes, so a single value equal to the wait cursor proves every
        // insert saw it.
        store::Statement st(*state.Db, "SELECT group_concat(DISTINCT shape) FROM cursors;");
        ASSERT_EQ(st.step(), SQLITE_ROW);
        EXPECT_EQ(st.text(0), QString::number(int(Qt::WaitCursor)));
    }

    // The same events again: they are in the store already, and the file stays as it is.
    const QByteArray bytes = fileBytes(copy);
    // All three events of the copy are now in the store, which is reported as information, not as
    // an error.
    answerOpen(copy);
    test::widget<QToolButton>(FMain, "BFromArchive")->click();
    boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Information);
    EXPECT_EQ(boxes[0].text, u("События этого архива уже есть в хранилище: архив уже был "
                               "загружен.\r\nФайл не изменен."));
    EXPECT_EQ(fileBytes(copy), bytes);
    EXPECT_EQ(events(), before);
}

TEST_F(MainArchiveTest, AReadOnlyArchiveIsLoadedAndKept) {
    test::widget<QToolButton>(FMain, "BToArchive")->click();
    takeBoxes();
    const QString archive = dir.file(Name);
    const QByteArray bytes = fileBytes(archive);
    ReadOnlyFile readOnly(archive);
    // The test needs the file to refuse writes.
    if (!readOnly.refusesWrites())
        GTEST_SKIP() << "this file system lets the test's user write a read-only file";
    answerOpen(archive);
    test::widget<QToolButton>(FMain, "BFromArchive")->click();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Information);
    EXPECT_EQ(boxes[0].text, u("События успешно загружены в хранилище из архива.\r\nАрхивный "
                               "файл доступен только для чтения, поэтому он сохранен: ") +
                                 archive);
    EXPECT_EQ(events(), before);
    // The archive could not be emptied, so it stays exactly as it was.
    EXPECT_EQ(fileBytes(archive), bytes);
}

// What a crash left half made is named or removed when the program starts.
TEST_F(MainArchiveTest, LeftoversOfAnInterruptedRunAreTidiedAtStart) {
    test::widget<QToolButton>(FMain, "BToArchive")->click();
    takeBoxes();
    // The program is closed before the leftovers are laid out, so the next start finds them.
    ws.reset();
    // An unload committed but not named, one never committed, and a whole DSD image.
    const QString committed = "0097761700-31-12-2012-15-01-2013.dbs";
    // The archive's data moves to the .part name and an empty file takes the final name. The check
    // below expects three events under the final name, so the .part must win.
    ASSERT_TRUE(QFile::rename(dir.file(Name), dir.file(committed + ".part")));
    dir.write(committed, {});
    const QString cut = "0097761800-31-12-2012-15-01-2013.dbs";
    // This pair is an empty final file and a .part holding only an empty events table; after
    // start, neither may remain.
    dir.write(cut, {});
    RawDb(dir.file(cut + ".part"))
        .exec("CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL,"
              " event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, "
              "event_time));");
    QDir().mkpath(dir.file("dsd-images"));
    // The check expects the 8192-byte image to be renamed without .part and the 100-byte one to be
    // removed.
    dir.write("dsd-images/2026-01-01_00-00-00_0C-000000000001.bin.part", QByteArray(8192, 7));
    dir.write("dsd-images/2026-01-01_00-00-00_0C-000000000002.bin.part", QByteArray(100, 7));

    // Starting the program again runs the tidying.
    ws = std::make_unique<WindowSet>(state, prompt, dir.path());
    EXPECT_EQ(archives(), QStringList({committed, "kordan.dbs"}));
    EXPECT_EQ(RawDb(dir.file(committed)).rows(AllEvents).size(), 3u);
    EXPECT_EQ(QDir(dir.file("dsd-images")).entryList(QDir::Files),
              QStringList({"2026-01-01_00-00-00_0C-000000000001.bin"}));
}

TEST_F(MainArchiveTest, ApostrophesSpacesAndCyrillicInTheProgramAndStoreFolders) {
    // The apostrophe, the spaces and the Cyrillic letters must survive the unload, the load and
    // the opening of another store.
    const QString odd = dir.path() + u("/it's the 'Кордан' folder");
    ASSERT_TRUE(QDir().mkpath(odd));
    begin(odd);
    ASSERT_TRUE(state.MainStoreOpen);
    test::widget<QToolButton>(FMain, "BToArchive")->click();
    EXPECT_EQ(takeBoxes().at(0).kind, Kind::Information);
    ASSERT_TRUE(QFileInfo::exists(odd + "/" + Name));
    answerOpen(odd + "/" + Name);
    test::widget<QToolButton>(FMain, "BFromArchive")->click();
    EXPECT_EQ(takeBoxes().at(0).kind, Kind::Information);
    EXPECT_EQ(events(), before);
    // After the load, the archive is removed here as well.
    EXPECT_FALSE(QFileInfo::exists(odd + "/" + Name));

    // The other store in such a folder opens too.
    const QString otherFolder = dir.path() + u("/другой 'склад' данных");
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    makeStore(otherFolder + "/kordan.dbs", {{"00000009", "x"}}, {}, {});
    // Pointing StoragePath at the odd folder and checking the radio button opens that store, and
    // its marks grid shows the mark made there.
    state.StoragePath = otherFolder;
    test::widget<QRadioButton>(FMain, "RBSetPathDB")->setChecked(true);
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("Удаленное хранилище успешно подключено."));
    EXPECT_TRUE(state.OtherStoreOpen);
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"00000009"}));
}

} // namespace
} // namespace kordan::test
