/*
 * Tests how the main window opens, reads, empties and closes the store file kordan.dbs. The cases
 * cover a first start that creates an empty store, damaged or unreachable stores that must give a
 * message and keep their bytes, registers filling the grids and the ERD list, the last event date
 * presetting the period, compaction at close, and the settings file choosing another folder. Each
 * test builds windows through the StoreWindowTest fixture with create() or start(), and reads the
 * recorded message boxes with takeBoxes(). The looping tests reset state and ws between cases so
 * that no window or open store carries over.
 */
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/store/StoreWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace kordan::test {
namespace {

// Exists only to give these tests their own suite name over the shared fixture.
class MainStoreTest : public StoreWindowTest {};

TEST_F(MainStoreTest, FirstStartCreatesTheEmptyStoreSilently) {
    create();
    FMain->FormActivate();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_TRUE(QFileInfo::exists(mainPath()));
    RawDb raw(mainPath());
    // A fresh store must hold exactly these three tables. Ordering by name makes the indexes
    // stable.
    const auto tables = raw.rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0][0], "erd");
    EXPECT_EQ(tables[1][0], "events");
    EXPECT_EQ(tables[2][0], "marks");

    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_FALSE(state.OtherStoreOpen);
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")->columnWidth(0), 20);
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGERD")->columnWidth(0), 20);
    // With empty registers there is nothing to delete, print or export. The selection and archive
    // buttons stay on regardless.
    for (QToolButton* b : test::widgets<QToolButton>(
             FMain, {"BDelMark", "BPrnMark", "BExptMark", "BDelERD", "BPrnERD", "BExptERD"}))
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QToolButton* b : test::widgets<QToolButton>(
             FMain, {"BGetSelect", "BDelEvents", "BToArchive", "BFromArchive"}))
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(test::widget<QLabel>(FMain, "LLastDate")->text(), "");
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), "");
    EXPECT_TRUE(test::widget<QRadioButton>(FMain, "RBSelect3Days")->isChecked());
    EXPECT_EQ(test::widget<QDateEdit>(FMain, "DTP1")->date(), QDate::currentDate());
    // An empty grid still shows one blank row, so the column reads as a single empty string.
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({""}));
}

// Every case ends with the store closed again; the file must be byte for byte what it was.
struct BadStore {
    // The name is passed to SCOPED_TRACE so a failure shows which case it was.
    const char* name;
    std::function<QString(TempDir&)> make; // returns the program folder
    // When true, the folder becomes ExeDir and OpenBase(true) is called. When false, it becomes
    // StoragePath.
    bool mainStore;
    std::vector<std::pair<Kind, QString>> boxes; // text prefixes
    // The value OpenBase must return. It also decides MainStoreOpen, Db and the state of
    // BGetSelect.
    bool open;
};

// Writes the bytes as kordan.dbs in dir and returns that folder for BadStore::make.
QString storeFolder(TempDir& dir, const QByteArray& bytes) {
    dir.write("kordan.dbs", bytes);
    return dir.path();
}

// Builds a store in a scratch folder and returns its bytes. Each mark key is the hex index padded
// to 8 digits, so i = 10 gives "0000000a". The long, repeated location makes 3000 marks span many
// pages, which the truncation and damage cases rely on.
QByteArray validStore(bool withMarks, bool withErd, int marks = 2) {
    TempDir scratch;
    const QString path = scratch.file("kordan.dbs");
    {
        RawDb raw(path);
        if (withMarks)
            raw.exec("CREATE TABLE marks(num_mark PRIMARY KEY UNIQUE, location TEXT);");
        if (withErd)
            raw.exec("CREATE TABLE erd(num_erd PRIMARY KEY UNIQUE, holder TEXT);");
        // The events table is always created, so the only tables a case can lack are marks and
        // erd.
        raw.exec("CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT "
                 "NULL, event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, "
                 "event_time));");
        // One transaction around all the inserts keeps 3000 rows quick to write.
        raw.exec("BEGIN;");
        for (int i = 0; withMarks && i < marks; ++i)
            raw.run("INSERT INTO marks VALUES(?,?);",
                    {QByteArray::number(i, 16).rightJustified(8, '0'),
                     QByteArray("location of a mark, long enough to fill the pages ").repeated(2)});
        if (withErd)
            raw.run("INSERT INTO erd VALUES(?,?);", {"000001", "\xCF\xD0\xD1 1"});
        raw.exec("COMMIT;");
    }
    return fileBytes(path);
}

const QString MarksBox =
    u("Ошибка чтения списка электронных меток из БД.\r\nПерезапустите программу.");
const QString ErdBox = u("Ошибка чтения списка ПРС из БД.\r\nПерезапустите программу.");

TEST_F(MainStoreTest, BadStoresGetAClearMessageAndStayUntouched) {
    // The cases are: text that is not SQLite at all, which opens, but both register reads fail; a
    // store cut in half, which does not open; stores missing one register table; a program folder
    // made from a plain file path plus '/', where no file can be created; and another folder with
    // no store in it.
    const BadStore cases[] = {
        {"not a database",
         [](TempDir& d) {
             return storeFolder(d, QByteArray("This is a letter, not a store.\n").repeated(64));
         },
         true,
         {{Kind::Error, MarksBox}, {Kind::Error, ErdBox}},
         true},
        {"truncated database",
         [](TempDir& d) {
             // At 3000 marks the store is large enough that its first half has the schema but
             // lacks the later pages.
             const QByteArray full = validStore(true, true, 3000);
             return storeFolder(d, full.left(full.size() / 2));
         },
         true,
         {{Kind::Error, u("Не удалось прочитать хранилище данных ")}},
         false},
        {"no marks table",
         [](TempDir& d) { return storeFolder(d, validStore(false, true)); },
         true,
         {{Kind::Error, MarksBox}},
         true},
        {"no erd table",
         [](TempDir& d) { return storeFolder(d, validStore(true, false)); },
         true,
         {{Kind::Error, ErdBox}},
         true},
        {"program folder where no file can be made",
         [](TempDir& d) { return d.write("plain-file", "x") + "/"; },
         true,
         {{Kind::Error, "unable to open database file"}},
         false},
        {"other folder without a store",
         [](TempDir& d) { return d.path(); },
         false,
         {{Kind::Error, "unable to open database file"}},
         false},
    };
    // Each case gets its own folder, a fresh ProgramState and new windows. The boxes from window
    // creation are discarded so that only those from OpenBase are compared.
    for (const BadStore& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir storeDir;
        const QString folder = c.make(storeDir);
        const QString file = QDir(folder).filePath("kordan.dbs");
        const QByteArray before = fileBytes(file);
        state = ProgramState();
        create();
        takeBoxes();
        // ExeDir is used with a trailing '/'. The plain-file case already ends in one, so it is
        // not doubled.
        if (c.mainStore)
            state.ExeDir = folder.endsWith('/') ? folder : folder + '/';
        else
            state.StoragePath = folder;

        const bool opened = FMain->OpenBase(c.mainStore);
        EXPECT_EQ(opened, c.open);
        // Only a successful open of the main store counts as the main store being open; another
        // folder never sets it.
        EXPECT_EQ(state.MainStoreOpen, c.open && c.mainStore);
        EXPECT_EQ(bool(state.Db), c.open);
        EXPECT_EQ(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled(), c.open);
        const std::vector<Box> boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].kind, c.boxes[i].first);
            EXPECT_TRUE(boxes[i].text.startsWith(c.boxes[i].second)) << boxes[i].text.toStdString();
            EXPECT_EQ(boxes[i].caption, c.boxes[i].second == MarksBox || c.boxes[i].second == ErdBox
                                            ? u("База данных")
                                            : u("Кордан - хранилище данных"));
        }
        FMain->closeBase();
        // The windows are destroyed before the file is read back, so nothing holds the store open.
        ws.reset();
        // A sound SQLite file that opened is compacted at close, so its bytes may change and only
        // the tables and rows are compared. The non-SQLite case opens too, but it has no header,
        // so its bytes must match exactly.
        if (c.open && before.startsWith("SQLite format 3")) {
            // A sound main store was compacted at close; its rows are all there.
            TempDir copy;
            // The old bytes are written to a copy so they can be queried the same way as the
            // current file.
            RawDb now(file), then(copy.write("before.dbs", before));
            const char* sql = "SELECT tbl_name FROM sqlite_master WHERE type='table'";
            EXPECT_EQ(now.rows(sql), then.rows(sql));
            for (const auto& table : then.rows(sql)) {
                const QByteArray select = "SELECT * FROM " + table[0];
                EXPECT_EQ(now.rows(select.constData()), then.rows(select.constData()));
            }
        } else {
            EXPECT_EQ(fileBytes(file), before);
        }
        EXPECT_EQ(QFileInfo::exists(file), !before.isEmpty());
    }
}

TEST_F(MainStoreTest, DamagedRegisterEmptiesEverythingAndClosesTheStore) {
    // The schema reads well; a page of the marks in the middle is garbage.
    QByteArray damaged = validStore(true, true, 3000);
    // This rounds half the file size down to a 4096-byte page boundary. For example, a size of
    // 1,000,000 gives 500,000 / 4096 = 122 pages, and 122 × 4096 = 499,712.
    const qsizetype page = damaged.size() / 2 / 4096 * 4096;
    // A whole page is overwritten with filler, so the header and schema still read, but the marks
    // query hits a broken page.
    damaged.replace(page, 4096, QByteArray(4096, '\xA5'));
    dir.write("kordan.dbs", damaged);
    start();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(u("Не удалось прочитать хранилище данных ")));
    EXPECT_TRUE(boxes[0].text.endsWith("database disk image is malformed"))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(state.Db);
    EXPECT_FALSE(state.MainStoreOpen);
    // On this failure the window empties every grid and list and drops Db, rather than keeping a
    // half-read store.
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({""}));
    EXPECT_TRUE(erdList().isEmpty());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LFirstDate")->text(), u("[Ошибка запроса]"));
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BDelEvents")->isEnabled());
    // The damaged file is left exactly as it was, so it is not compacted at close either.
    EXPECT_EQ(fileBytes(mainPath()), damaged);
}

TEST_F(MainStoreTest, RegistersFillTheGridsAndTheErdList) {
    makeStore(mainPath(), {{"0000000A", "\xD1\xEA\xEB\xE0\xE4"}, {"00000001", ""}},
              {{"000003", "\xE1\xF0\xE8\xE3\xE0\xE4\xE0 1"}, // бригада 1
               {"000001", ""},
               {"000002", "\xC0\xED\xED\xE0"}}); // Анна
    start();
    EXPECT_TRUE(takeBoxes().empty());
    // The grid is sorted by number: "00000001" comes before "0000000A". Column 0 is the row's
    // running number.
    EXPECT_EQ(gridColumn("ASGMarks", 0), QStringList({"1", "2"}));
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"00000001", "0000000A"}));
    EXPECT_EQ(gridColumn("ASGMarks", 2), QStringList({"", u("Склад")}));
    EXPECT_EQ(gridColumn("ASGERD", 1), QStringList({"000001", "000002", "000003"}));
    // The holder, or the number when it is empty, in alphabetical order.
    EXPECT_EQ(erdList(), QStringList({"000001", u("Анна"), u("бригада 1")}));
    // Filling the list selects nothing.
    EXPECT_EQ(test::widget<QComboBox>(FMain, "CBSelectERD")->currentIndex(), -1);
    EXPECT_GT(test::widget<QTableView>(FMain, "ASGMarks")->columnWidth(0), 20);
    for (QToolButton* b : test::widgets<QToolButton>(
             FMain, {"BDelMark", "BPrnMark", "BExptMark", "BDelERD", "BPrnERD", "BExptERD"}))
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Headers of the filled grid are centred.
    EXPECT_EQ(test::widget<QTableView>(FMain, "ASGMarks")
                  ->model()
                  ->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole),
              QVariant(Qt::AlignCenter));
}

// The three cases are: no events, where the three-day choice and today's date remain; events,
// where the period is chosen and starts at the latest event date rather than the first inserted;
// and a single very old event, where the period is still chosen but the start stays today.
TEST_F(MainStoreTest, LastEventDatePresetsThePeriod) {
    const QDate today = QDate::currentDate();
    const struct {
        const char* name;
        std::vector<FixtureEvent> events;
        bool period;
        QDate start;
    } cases[] = {
        {"no events", {}, false, today},
        {"events",
         {{"000001", "00000001", "15.03.2013", "10:00"},
          {"000001", "00000001", "02.01.2013", "09:00"}},
         true,
         QDate(2013, 3, 15)},
        {"before the earliest date", {{"000001", "00000001", "31.12.2004", "10:00"}}, true, today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed so that makeStore builds each case's store from scratch.
        QFile::remove(mainPath());
        makeStore(mainPath(), {}, {}, c.events);
        state = ProgramState();
        start();
        EXPECT_EQ(test::widget<QRadioButton>(FMain, "RBSelectPeriod")->isChecked(), c.period);
        EXPECT_EQ(test::widget<QDateEdit>(FMain, "DTP1")->date(), c.start);
        EXPECT_EQ(test::widget<QDateEdit>(FMain, "DTP1")->isEnabled(), c.period);
        EXPECT_TRUE(test::widget<QToolButton>(FMain, "BGetSelect")->isEnabled());
        ws.reset();
    }
}

TEST_F(MainStoreTest, ClearGridEmptiesRegistersQueryAndList) {
    makeStore(mainPath(), {{"00000001", "a"}}, {{"000001", "b"}});
    start();
    // Something is selected first, so the test shows that ClearGrid also clears the combo's text.
    test::widget<QComboBox>(FMain, "CBSelectERD")->setCurrentIndex(0);
    FMain->ClearGrid();
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({""}));
    EXPECT_EQ(gridColumn("ASGERD", 2), QStringList({""}));
    EXPECT_TRUE(erdList().isEmpty());
    EXPECT_EQ(test::widget<QComboBox>(FMain, "CBSelectERD")->currentText(), "");
    EXPECT_FALSE(test::widget<QToolButton>(FMain, "BPrnSelect")->isEnabled());
}

TEST_F(MainStoreTest, ClosingCompactsTheStore) {
    makeStore(mainPath(), {}, {});
    {
        RawDb raw(mainPath());
        raw.exec("BEGIN;");
        // 3000 rows are inserted and then deleted, leaving free pages that only compaction gives
        // back, so the file is large before the windows open.
        for (int i = 0; i < 3000; ++i)
            raw.run("INSERT INTO events VALUES('000001','00000001',?,'10:00');",
                    {QByteArray::number(i)});
        raw.exec("COMMIT;");
        raw.exec("DELETE FROM events;");
    }
    const qint64 before = QFileInfo(mainPath()).size();
    start();
    FMain->FormClose();
    EXPECT_FALSE(state.Db);
    // Closing must shrink the file to under a quarter of its size with those free pages.
    EXPECT_LT(QFileInfo(mainPath()).size(), before / 4);
}

TEST_F(MainStoreTest, SettingsChooseTheStoreAtStartUp) {
    TempDir other;
    makeStore(other.file("kordan.dbs"), {{"00000001", "a"}}, {});
    const QByteArray otherBytes = fileBytes(other.file("kordan.dbs"));
    // The ini file enables the other folder and points at it. The "\r\n" line ends match the form
    // the settings are read in.
    dir.write("kordan.ini", "[Storage]\r\nUsePath=1\r\nPath=" + other.path().toUtf8() + "\r\n");
    create();
    // The other store opened while the window was made, and said so.
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Information);
    EXPECT_EQ(boxes[0].text, u("Удаленное хранилище успешно подключено."));
    EXPECT_EQ(boxes[0].caption, u("Кордан - хранилище данных"));
    EXPECT_TRUE(test::widget<QRadioButton>(FMain, "RBSetPathDB")->isChecked());
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BSetPathDB")->isEnabled());
    EXPECT_TRUE(state.OtherStoreOpen);
    EXPECT_EQ(test::widget<QLabel>(FMain, "LPathDB")->text(), other.path());

    FMain->FormActivate(); // opens nothing more
    EXPECT_TRUE(state.OtherStoreOpen);
    EXPECT_FALSE(state.MainStoreOpen);
    EXPECT_FALSE(QFileInfo::exists(mainPath()));
    EXPECT_EQ(gridColumn("ASGMarks", 2), QStringList({"a"}));
    FMain->FormClose();
    // The other store is closed without being written, unlike the main store, which is compacted.
    EXPECT_EQ(fileBytes(other.file("kordan.dbs")), otherBytes);
}

TEST_F(MainStoreTest, OtherStoreWithoutFolderOpensTheMainOne) {
    // UsePath is on but Path is empty, so the setting is ignored. No box is shown, and the main
    // store opens at the first activation.
    dir.write("kordan.ini", "[Storage]\r\nUsePath=1\r\nPath=\r\n");
    create();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(test::widget<QRadioButton>(FMain, "RBSetPathDB")->isChecked());
    FMain->FormActivate();
    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_TRUE(QFileInfo::exists(mainPath()));
}

} // namespace
} // namespace kordan::test
