// The archive where other tools, other file systems and crashes meet it: journal modes set
// by another program, tables of other shapes, read-only archives, archives loaded twice and
// unloads cut short.
#include "ArchiveCases.h"
#include "StoreFixture.h"
#include "store/Archive.h"
#include "store/Database.h"
#include "support/ReadOnlyFile.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kordan::store {
namespace {

using test::RawDb;
using test::TempDir;

const char* const JournalMode = "PRAGMA journal_mode";
const QString Name = "0097761600-01-01-2013-31-01-2013.dbs";
const char* const ArchiveTable =
    "CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL, "
    "event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, event_time));";

struct ArchiveSafety : ::testing::Test {
    void SetUp() override { make(); }
    void make() {
        db.reset();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.file(f));
        path = dir.file("kordan.dbs");
        test::makeStore(path, {}, {},
                        {{"000001", "00000001", "31.12.2012", "23:59"},
                         {"000001", "00000001", "01.01.2013", "00:00"},
                         {"000001", "00000002", "15.01.2013", "12:00"},
                         {"000002", "00000001", "01.02.2013", "08:30"}});
        before = RawDb(path).rows(AllEvents);
    }
    void open() {
        db = Database::open(path, Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
    }
    ArchiveResult unload() {
        return unloadEvents(test::TestContext(db.get(), Moment), dir.path(), QDate(2013, 1, 1),
                            QDate(2013, 1, 31));
    }
    // An archive of two events outside the store, made by another tool.
    QString archive(const QString& name, const char* table = ArchiveTable) {
        const QString file = other.file(name);
        RawDb a(file);
        a.exec(table);
        a.exec("INSERT INTO events(event_erd, event_mark, event_date, event_time) VALUES "
               "('000009','00000009','05.05.2011','05:05'), "
               "('000009','00000009','06.05.2011','06:06');");
        return file;
    }
    Rows mainEvents() { return RawDb(path).rows(AllEvents); }
    static QByteArray mode(const QString& file) { return RawDb(file).rows(JournalMode)[0][0]; }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    TempDir dir, other;
    QString path;
    Rows before;
    std::shared_ptr<Database> db;
};

// A move over two files is atomic only with a rollback journal in each: a store or an
// archive that another tool switched to WAL is switched back before anything moves.
TEST_F(ArchiveSafety, FilesInWalModeAreMovedWithRollbackJournals) {
    for (const bool mainInWal : {false, true}) {
        for (const bool archiveInWal : {false, true}) {
            SCOPED_TRACE(testing::Message() << "main " << mainInWal << " archive " << archiveInWal);
            make();
            if (mainInWal)
                RawDb(path).exec("PRAGMA journal_mode=WAL;");
            const QString file = archive("wal.dbs");
            if (archiveInWal)
                RawDb(file).exec("PRAGMA journal_mode=WAL;");
            ASSERT_EQ(mode(path), mainInWal ? "wal" : "delete");
            open();

            const ArchiveResult in = loadEvents(test::TestContext(db.get()), file, path);
            ASSERT_TRUE(in.ok()) << in.error.toStdString();
            EXPECT_EQ(in.events, 2);
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(mainEvents().size(), before.size() + 2);
            const ArchiveResult out = unload();
            ASSERT_TRUE(out.ok()) << out.error.toStdString();
            EXPECT_EQ(out.events, 2);
            db.reset();
            EXPECT_EQ(mode(path), "delete");
            EXPECT_EQ(mode(out.path), "delete");
            EXPECT_EQ(RawDb(out.path).rows(AllEvents).size(), 2u);
        }
    }
}

TEST_F(ArchiveSafety, AWalFileHeldOpenByAnotherProgramIsRefusedAndNothingMoves) {
    const QString file = archive("held.dbs");
    RawDb(file).exec("PRAGMA journal_mode=WAL;");
    RawDb holder(file); // another program reading it in WAL mode
    ASSERT_EQ(holder.rows(AllEvents).size(), 2u);
    const QByteArray bytes = test::fileBytes(file);
    open();
    const ArchiveResult in = loadEvents(test::TestContext(db.get()), file, path);
    EXPECT_EQ(in.failed, ArchiveStep::Journal);
    EXPECT_EQ(mainEvents(), before);
    EXPECT_EQ(holder.rows(AllEvents).size(), 2u);
    EXPECT_EQ(test::fileBytes(file), bytes);

    // The store itself in WAL and held open: an unload is refused and leaves no file.
    db.reset();
    RawDb(path).exec("PRAGMA journal_mode=WAL;");
    RawDb storeHolder(path);
    ASSERT_EQ(storeHolder.rows(AllEvents).size(), before.size());
    open();
    EXPECT_EQ(unload().failed, ArchiveStep::Journal);
    EXPECT_EQ(mainEvents(), before);
    EXPECT_EQ(files().filter(".dbs").filter(QRegularExpression("^\\d")), QStringList());
}

TEST_F(ArchiveSafety, AnEventsTableOfOtherColumnsIsRefusedUntouched) {
    const QString extra =
        archive("extra.dbs", "CREATE TABLE events(event_erd, event_mark, event_date, "
                             "event_time, guard TEXT);");
    const QString fewer =
        archive("fewer.dbs", "CREATE TABLE events(event_erd, event_mark, event_date, event_time);");
    RawDb(fewer).exec("ALTER TABLE events RENAME COLUMN event_time TO event_minute;");
    // The four columns in another order are an archive all the same.
    const QString reordered = archive(
        "reordered.dbs", "CREATE TABLE events(event_time, event_date, event_mark, event_erd);");
    open();
    for (const QString& file : {extra, fewer}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = test::fileBytes(file);
        EXPECT_EQ(loadEvents(test::TestContext(db.get()), file, path).failed,
                  ArchiveStep::OtherColumns);
        EXPECT_EQ(test::fileBytes(file), bytes);
        EXPECT_EQ(mainEvents(), before);
    }
    const ArchiveResult in = loadEvents(test::TestContext(db.get()), reordered, path);
    ASSERT_TRUE(in.ok()) << in.error.toStdString();
    EXPECT_EQ(in.events, 2);
    EXPECT_EQ(RawDb(path).rows("SELECT count(*) FROM events WHERE event_erd='000009'")[0][0], "2");
}

// An archive that cannot be written, for whatever reason, is read in and kept; a second load
// says its events are in the store already and doubles nothing.
TEST_F(ArchiveSafety, AReadOnlyArchiveIsCopiedInAndKept) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "read-only folder" : "read-only file");
        make();
        TempDir place;
        const QString file = place.file("readonly.dbs");
        QFile::copy(archive(folder ? "source2.dbs" : "source1.dbs"), file);
        const QByteArray bytes = test::fileBytes(file);
        test::ReadOnlyFile readOnly(folder ? place.path() : file);
        if (!readOnly.refusesWrites())
            GTEST_SKIP() << "this file system lets the test's user write a read-only file";
        open();

        const ArchiveResult first = loadEvents(test::TestContext(db.get()), file, path);
        ASSERT_TRUE(first.ok()) << first.error.toStdString();
        EXPECT_TRUE(first.readOnly);
        EXPECT_FALSE(first.archiveLeft);
        EXPECT_EQ(first.events, 2);
        EXPECT_EQ(mainEvents().size(), before.size() + 2);
        EXPECT_EQ(test::fileBytes(file), bytes);

        const ArchiveResult second = loadEvents(test::TestContext(db.get()), file, path);
        EXPECT_EQ(second.failed, ArchiveStep::AlreadyIn);
        EXPECT_EQ(second.archived, 2);
        EXPECT_EQ(mainEvents().size(), before.size() + 2);
        EXPECT_EQ(test::fileBytes(file), bytes);
        db.reset();
    }
}

TEST_F(ArchiveSafety, AnArchiveLoadedTwiceIsSaidToBeInTheStoreAndKept) {
    open();
    const ArchiveResult out = unload();
    ASSERT_TRUE(out.ok());
    const QString copy = other.file("copy.dbs");
    ASSERT_TRUE(QFile::copy(out.path, copy));
    ASSERT_TRUE(loadEvents(test::TestContext(db.get()), out.path, path).ok());
    const ArchiveResult again = loadEvents(test::TestContext(db.get()), copy, path);
    EXPECT_EQ(again.failed, ArchiveStep::AlreadyIn);
    EXPECT_EQ(again.archived, 2);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(RawDb(copy).rows(AllEvents).size(), 2u);
    EXPECT_EQ(mainEvents(), before);
}

TEST_F(ArchiveSafety, AnEmptiedArchiveThatCannotBeRemovedIsReported) {
    open();
    const ArchiveResult out = unload();
    ASSERT_TRUE(out.ok());
    const ArchiveResult in = loadEvents(test::TestContext(db.get()), out.path, path,
                                        [](const QString&) { return false; });
    ASSERT_TRUE(in.ok());
    EXPECT_TRUE(in.archiveLeft);
    EXPECT_EQ(in.events, 2);
    EXPECT_EQ(mainEvents(), before);
    EXPECT_TRUE(RawDb(out.path).rows(AllEvents).empty()); // it holds nothing any more
}

// The unload works in "<name>.part" beside an empty placeholder of the name; the next start
// names or removes what a crash left.
TEST_F(ArchiveSafety, WhatAnInterruptedUnloadLeftIsNamedOrRemovedAtTheNextStart) {
    const QString stamp = "0097761600-01-01-2013-31-01-2013";
    // Cut before its commit: no events in the part.
    dir.write(stamp + ".dbs", {});
    RawDb(dir.file(stamp + ".dbs.part")).exec(ArchiveTable);
    // Committed, not yet named: its placeholder is replaced.
    const QString later = "0097761700-01-01-2013-31-01-2013";
    dir.write(later + ".dbs", {});
    QFile::copy(archive("a.dbs"), dir.file(later + ".dbs.part"));
    // Committed, and its name taken by another file since: the next free name.
    const QString taken = "0097761800-01-01-2013-31-01-2013";
    dir.write(taken + ".dbs", "someone else's");
    QFile::copy(archive("b.dbs"), dir.file(taken + ".dbs.part"));
    // Not an archive's name: left alone.
    dir.write("notes.dbs.part", "x");

    const ArchiveTidyResult t = tidyArchives(dir.path());
    EXPECT_EQ(t.kept, QStringList({later + ".dbs", taken + "-2.dbs"}));
    EXPECT_EQ(t.removed, QStringList({stamp + ".dbs.part", stamp + ".dbs"}));
    EXPECT_TRUE(t.failed.isEmpty()) << t.failed.join(';').toStdString();
    EXPECT_EQ(files(), QStringList({later + ".dbs", taken + "-2.dbs", taken + ".dbs", "kordan.dbs",
                                    "notes.dbs.part"}));
    EXPECT_EQ(RawDb(dir.file(later + ".dbs")).rows(AllEvents).size(), 2u);
    EXPECT_EQ(test::fileBytes(dir.file(taken + ".dbs")), "someone else's");
}

// A process that dies in the middle of an unload, after the copy and before the commit.
void die(sqlite3_context*, int, sqlite3_value**) {
    ::_exit(0);
}

TEST_F(ArchiveSafety, ACrashInTheMiddleOfAnUnloadLosesNothing) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        open();
        sqlite3_create_function(db->handle(), "die", 0, SQLITE_UTF8, nullptr, die, nullptr,
                                nullptr);
        db->exec("CREATE TEMP TRIGGER crash BEFORE DELETE ON main.events BEGIN SELECT die(); "
                 "END;");
        unload();
        ::_exit(1); // not reached: the unload dies first
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(files().contains(Name + ".part")) << files().join(' ').toStdString();

    const ArchiveTidyResult t = tidyArchives(dir.path());
    EXPECT_EQ(t.removed, QStringList({Name + ".part", Name}));
    EXPECT_EQ(files(), QStringList({"kordan.dbs"}));
    EXPECT_EQ(mainEvents(), before);
}

} // namespace
} // namespace kordan::store
