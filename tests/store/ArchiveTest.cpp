/*
 * Checks that unloadEvents moves one date range of events out of the main store into a new archive
 * file, and that loadEvents moves them back and deletes that file. The ArchiveTest fixture builds
 * a store with five events and snapshots its rows in before. It then opens the connection that
 * unloads and loads go through. Each test compares the store, read over a separate raw connection,
 * with that snapshot. Failure tests check which ArchiveStep failed, and that the store, the named
 * files and the connection's attachments are as they were.
 */
#include "store/Archive.h"

#include "ArchiveCases.h"
#include "StoreFixture.h"
#include "store/Database.h"
#include "support/ScopedTimeZone.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

// Expected name stem for the Moment passed by unloadJanuary: ten zero-padded digits of seconds,
// then the first and last day as dd-MM-yyyy; tests add ".dbs" or a "-N" suffix to it.
const QString MomentName = "0097761600-01-01-2013-31-01-2013";

TEST(ArchiveName, SecondsSince2010OnTheWallClockAndBothDays) {
    const QDate first(2013, 1, 1), last(2013, 1, 31);
    EXPECT_EQ(archiveName(Moment, first, last), MomentName + ".dbs");
    // 01.01.2010 00:00 is the zero point, so the seconds field is all zeros but still ten digits
    // wide.
    EXPECT_EQ(archiveName(QDateTime(QDate(2010, 1, 1), QTime(0, 0)), first, last),
              "0000000000-01-01-2013-31-01-2013.dbs");
    // Before 01.01.2010 the difference is taken without its sign, fractions dropped.
    EXPECT_EQ(archiveName(QDateTime(QDate(2009, 12, 31), QTime(0, 0, 0, 500)), first, last),
              "0000086399-01-01-2013-31-01-2013.dbs");
    // Summer time moves no second: 01.07.2013 12:00 is 1277 days and 12 hours on.
    ScopedTimeZone berlin("Europe/Berlin");
    // 1277 × 86400 + 12 × 3600 = 110376000 seconds, counted on the Berlin wall clock; the day
    // fields come from the dates passed in, not from the moment, and may be equal.
    EXPECT_EQ(archiveName(QDateTime(QDate(2013, 7, 1), QTime(12, 0)), QDate(2005, 1, 1),
                          QDate(2005, 1, 1)),
              "0110376000-01-01-2005-01-01-2005.dbs");
}

// Whether an archive is still attached to the connection.
bool attached(Database& db) {
    // A failed query also reports the archive as attached, so EXPECT_FALSE(attached(...)) passes
    // only on a real zero count.
    Statement st(db, "SELECT count(*) FROM pragma_database_list WHERE name='dbA';");
    return st.step() != SQLITE_ROW || st.text(0) != "0";
}

// Public fields let each failure case's arrange lambda change the folder, the snapshot or the
// connection before the unload runs.
class ArchiveTest : public ::testing::Test {
public: // the cases' lambdas arrange the fixture
    void SetUp() override {
        folder = dir.path();
        path = dir.file("kordan.dbs");
        // One mark, one erd and five events; two lie outside January 2013, on 31.12.2012 and
        // 01.02.2013.
        test::makeStore(path, {{"00000001", "a"}}, {{"000001", "b"}},
                        {
                            {"000001", "00000001", "31.12.2012", "23:59"},
                            {"000001", "00000001", "01.01.2013", "00:00"},
                            {"000001", "00000002", "15.01.2013", "12:00"},
                            {"000002", "00000001", "31.01.2013", "08:30"},
                            {"000002", "00000001", "01.02.2013", "08:30"},
                        });
        // Snapshot taken before the wrapper's connection opens; each test compares the store with
        // it.
        before = RawDb(path).rows(AllEvents);
        open();
    }
    void open() {
        db = Database::open(path, Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
    }
    // January 2013, both end days included, at Moment, so a first unload into an empty folder is
    // named MomentName + ".dbs".
    ArchiveResult unloadJanuary() {
        return unloadEvents(test::TestContext(db.get(), Moment), folder, QDate(2013, 1, 1),
                            QDate(2013, 1, 31));
    }
    // The pattern also matches journals and "-N" names, so any file an operation leaves behind
    // shows up.
    QStringList dbsFiles() const {
        return QDir(folder).entryList({"*.dbs*"}, QDir::Files, QDir::Name);
    }
    // A new raw connection on each call, so only what was committed to the file is seen.
    Rows mainEvents() { return RawDb(path).rows(AllEvents); }

    TempDir dir;
    QString folder;
    QString path;
    Rows before;
    std::shared_ptr<Database> db;
};

TEST_F(ArchiveTest, UnloadThenLoadLeavesTheEventsAsTheyWere) {
    const ArchiveResult out = unloadJanuary();
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    // By calendar date, 01.01, 15.01 and 31.01 fall in the range. The text "01.02.2013" sorts
    // between "01.01.2013" and "31.01.2013" but must stay, so the range is not a string
    // comparison.
    EXPECT_EQ(out.events, 3);
    EXPECT_EQ(out.path, dir.file(MomentName + ".dbs"));
    // Rows in text order: 01.01.2013, 31.12.2012, 15.01.2013 of 000001, then 01.02.2013 and
    // 31.01.2013 of 000002.
    EXPECT_EQ(mainEvents(), (Rows{before[1], before[3]}));
    // The archive holds exactly the range, both end days, in its own events table.
    const Rows archived = RawDb(out.path).rows(AllEvents);
    EXPECT_EQ(archived, (Rows{before[0], before[2], before[4]}));
    EXPECT_EQ(RawDb(out.path).rows("SELECT name FROM sqlite_master WHERE type='table'"),
              (Rows{{"events"}}));

    // Loading takes no moment; it copies the archive's rows back into the store at path.
    const ArchiveResult in = loadEvents(test::TestContext(db.get()), out.path, path);
    ASSERT_TRUE(in.ok()) << in.error.toStdString();
    EXPECT_EQ(in.events, 3);
    // A successful load deletes the archive file, and archiveLeft reports that.
    EXPECT_FALSE(in.archiveLeft);
    EXPECT_FALSE(QFileInfo::exists(out.path));
    EXPECT_EQ(mainEvents(), before);
    // No journal or other archive file remains next to the store.
    EXPECT_EQ(dbsFiles(), QStringList{"kordan.dbs"});
}

TEST_F(ArchiveTest, RangeWithoutEventsMakesAnEmptyArchive) {
    // A 2014 range matches no event, yet an archive file with an empty events table is still made.
    const ArchiveResult r = unloadEvents(test::TestContext(db.get(), Moment), folder,
                                         QDate(2014, 1, 1), QDate(2014, 1, 2));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.events, 0);
    EXPECT_TRUE(RawDb(r.path).rows(AllEvents).empty());
    EXPECT_EQ(mainEvents(), before);
}

TEST_F(ArchiveTest, TakenNameIsNeverOverwrittenTheNextFreeOneIsUsed) {
    // Three names are taken before the unload: the bare one, -3, and -4 as a link to a file that
    // doesn't exist.
    const QString taken = dir.write(MomentName + ".dbs", "someone else's file");
    const QString taken3 = dir.write(MomentName + "-3.dbs", "another one");
    QFile::link(dir.file("nowhere"), dir.file(MomentName + "-4.dbs")); // a dangling link

    const ArchiveResult first = unloadJanuary();
    ASSERT_TRUE(first.ok());
    // The bare name is taken, so numbering starts at -2; there is no -1.
    EXPECT_EQ(first.path, dir.file(MomentName + "-2.dbs"));
    // The same range again in the same second: the next free name.
    const ArchiveResult second = unloadJanuary();
    ASSERT_TRUE(second.ok());
    // -3 is a file and -4 a dangling link; both count as taken, so -5 is used. It holds no events
    // because January was already unloaded.
    EXPECT_EQ(second.path, dir.file(MomentName + "-5.dbs"));
    EXPECT_EQ(second.events, 0);
    EXPECT_EQ(test::fileBytes(taken), "someone else's file");
    EXPECT_EQ(test::fileBytes(taken3), "another one");
    // The dangling link was not written through: its target was never created.
    EXPECT_FALSE(QFileInfo::exists(dir.file("nowhere")));

    // A failed unload removes its own file only.
    sqlite3_limit(db->handle(), SQLITE_LIMIT_ATTACHED, 0);
    // The Attach failure comes after the file under the next free name, -6, was made, and that
    // file must be gone afterwards.
    EXPECT_EQ(unloadJanuary().failed, ArchiveStep::Attach);
    EXPECT_EQ(test::fileBytes(taken), "someone else's file");
    EXPECT_FALSE(QFileInfo::exists(dir.file(MomentName + "-6.dbs")));
}

TEST_F(ArchiveTest, FailedUnloadKeepsEveryEventInTheStoreAndRemovesItsFile) {
    // Each arrange breaks one step of the unload; step is the ArchiveStep expected in failed.
    const struct {
        const char* name;
        std::function<void(ArchiveTest&)> arrange;
        ArchiveStep step;
    } cases[] = {
        {"folder missing", [](ArchiveTest& t) { t.folder = t.dir.file("gone"); },
         ArchiveStep::Create},
        {"folder is a file", [](ArchiveTest& t) { t.folder = t.dir.write("plain", "x"); },
         ArchiveStep::Create},
        {"attach refused",
         [](ArchiveTest& t) { sqlite3_limit(t.db->handle(), SQLITE_LIMIT_ATTACHED, 0); },
         ArchiveStep::Attach},
        {"table not created", [](ArchiveTest& t) { t.db->exec("PRAGMA query_only=1;"); },
         ArchiveStep::CreateTable},
        {"copy refused: two equal events in a store without its key",
         [](ArchiveTest& t) {
             // The wrapper's connection is dropped before the file is rewritten over a raw one,
             // and it is reopened afterwards.
             t.db.reset();
             RawDb raw(t.path);
             // The events table loses its key, and a second copy of the 01.01.2013 00:00 event is
             // added inside the range, so the two equal rows cannot both be copied into the
             // archive.
             raw.exec("ALTER TABLE events RENAME TO old;"
                      "CREATE TABLE events(event_erd, event_mark, event_date, event_time);"
                      "INSERT INTO events SELECT * FROM old; DROP TABLE old;"
                      "INSERT INTO events VALUES('000001','00000001','01.01.2013','00:00');");
             // The snapshot is read again so it includes the duplicate row.
             t.before = raw.rows(AllEvents);
             t.open();
         },
         ArchiveStep::Copy},
        {"delete refused",
         [](ArchiveTest& t) {
             // Copying succeeds, then every delete from events aborts; the store must still hold
             // every event.
             t.db->exec("CREATE TRIGGER keep BEFORE DELETE ON events BEGIN "
                        "SELECT RAISE(ABORT,'kept'); END;");
         },
         ArchiveStep::Delete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is closed before its file is removed. "plain" from the case before is
        // removed too. SetUp then restores the folder, the store, the snapshot and the connection
        // for this case.
        db.reset();
        QFile::remove(path);
        QFile::remove(dir.file("plain"));
        SetUp();
        c.arrange(*this);
        const ArchiveResult r = unloadJanuary();
        EXPECT_EQ(r.failed, c.step);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(mainEvents(), before);
        // Neither the archive nor its rollback journal may be left, and dbA must be detached
        // again.
        EXPECT_FALSE(QFileInfo::exists(dir.file(MomentName + ".dbs")));
        EXPECT_FALSE(QFileInfo::exists(dir.file(MomentName + ".dbs-journal")));
        EXPECT_FALSE(attached(*db));
    }
}

TEST_F(ArchiveTest, LoadRefusesOrFailsAndKeepsTheFileAndTheStore) {
    TempDir other;
    // An archive whose events partly exist in the store.
    const QString partly = other.file("partly.dbs");
    {
        RawDb a(partly);
        a.exec("CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT "
               "NULL, event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, "
               "event_time));"
               "INSERT INTO events VALUES('000009','00000009','05.05.2011','05:05');"
               "INSERT INTO events VALUES('000001','00000001','01.01.2013','00:00');");
    }
    const QString anotherStore = other.file("kordan.dbs");
    // A full store with its other tables, not just events, must be refused as NotArchive.
    test::makeStore(anotherStore, {{"00000009", "x"}}, {},
                    {{"000009", "00000009", "05.05.2011", "05:05"}});
    // A symbolic link and a hard link to the main store; the hard link is a second name for the
    // same file, so comparing path text alone would miss it.
    QFile::link(path, other.file("link.dbs"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(other.file("hard.dbs")).constData()),
              0);

    const struct {
        QString file;
        ArchiveStep step;
    } cases[] = {
        {other.file("missing.dbs"), ArchiveStep::Missing},
        {other.path(), ArchiveStep::Missing}, // a folder
        {path, ArchiveStep::MainStore},
        {dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/./kordan.dbs",
         ArchiveStep::MainStore},
        {other.file("link.dbs"), ArchiveStep::MainStore},
        {other.file("hard.dbs"), ArchiveStep::MainStore},
        {other.write("junk.dbs", QByteArray(4096, 'j')), ArchiveStep::LoadAttach},
        {other.write("empty.dbs", {}), ArchiveStep::LoadCopy}, // a database without tables
        {partly, ArchiveStep::PartlyIn},
        {anotherStore, ArchiveStep::NotArchive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray bytes = test::fileBytes(c.file);
        const ArchiveResult r = loadEvents(test::TestContext(db.get()), c.file, path);
        EXPECT_EQ(r.failed, c.step);
        EXPECT_EQ(mainEvents(), before);
        // Missing cases name a folder or a file that doesn't exist, so there is no archive file to
        // keep.
        if (c.step != ArchiveStep::Missing) {
            EXPECT_TRUE(QFileInfo::exists(c.file));
        }
        // A refused load leaves the file byte for byte as it was, even when it was attached.
        EXPECT_EQ(test::fileBytes(c.file), bytes);
        EXPECT_FALSE(attached(*db));
    }
    EXPECT_FALSE(QFileInfo::exists(other.file("missing.dbs"))); // never made by the attempt
}

TEST_F(ArchiveTest, ApostrophesSpacesAndCyrillicInThePaths) {
    TempDir base;
    // Apostrophes, double quotes, spaces and Cyrillic in the folder name must all survive the
    // unload.
    const QString odd = base.path() + QString::fromUtf8("/it's a \"папка\" 'x'");
    ASSERT_TRUE(QDir().mkpath(odd));
    folder = odd;
    const ArchiveResult out = unloadJanuary();
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_TRUE(out.path.startsWith(odd + "/"));
    EXPECT_EQ(RawDb(out.path).rows(AllEvents).size(), 3u);
    // The archive is renamed with Cyrillic and apostrophes, and the load must still read and
    // delete it.
    const QString renamed = odd + QString::fromUtf8("/архив 'январь'.dbs");
    ASSERT_TRUE(QFile::rename(out.path, renamed));
    const ArchiveResult in = loadEvents(test::TestContext(db.get()), renamed, path);
    ASSERT_TRUE(in.ok()) << in.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(mainEvents(), before);
}

} // namespace
} // namespace kordan::store
