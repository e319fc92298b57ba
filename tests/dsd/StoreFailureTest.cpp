// A store that refuses the download's writes as a machine does: locked by another program,
// full, not writable. The log names the cause in red, nothing is cleared.
#include "DsdFixture.h"
#include "dsd/DsdDownload.h"
#include "dsd/DsdSearch.h"
#include "store/StoreOpen.h"
#include "support/StoreFaults.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace kordan::dsd {
namespace {

using namespace kordan::test;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A fixed moment passed to operationContext, so that the dates the download writes do not depend
// on when the test runs.
const QDateTime Now(QDate(2026, 12, 12), QTime(8, 30, 15));

// A second connection to the store file, as another program opens it.
struct OtherProgram {
    // A separate sqlite3 connection whose locks contend with the store's own connection, as
    // another process's would. The destructor closes it, which releases any lock it still holds.
    explicit OtherProgram(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~OtherProgram() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

// One scenario: name labels the SCOPED_TRACE, arrange breaks the store, and cause selects the
// expected line through causeLine.
struct Failure {
    const char* name;
    // Makes the store refuse writes; returns the connection the download is to use.
    std::function<std::shared_ptr<store::Database>(DsdStore&, std::unique_ptr<OtherProgram>&,
                                                   StoreFaults&)>
        arrange;
    const char* cause;
};

// Each expected text ends with SQLite's standard message for that condition in parentheses, after
// the program's own wording.
const QString Locked = u("Ошибка хранилища данных: хранилище данных занято другой программой "
                         "(database is locked)");
const QString Full = u("Ошибка хранилища данных: нет места на диске для записи в хранилище "
                       "данных (database or disk is full)");
const QString NotWritable = u("Ошибка хранилища данных: файл хранилища данных недоступен для "
                              "записи (attempt to write a readonly database)");

std::vector<Failure> failures() {
    return {
        {"locked by another program",
         [](DsdStore& s, std::unique_ptr<OtherProgram>& other, StoreFaults&) {
             // The exclusive transaction is never committed, so the lock lasts until the test
             // resets other. The download still uses the fixture's unchanged connection.
             other = std::make_unique<OtherProgram>(s.path());
             EXPECT_EQ(other->exec("BEGIN EXCLUSIVE;"), SQLITE_OK);
             return s.db;
         },
         "locked"},
        {"full",
         [](DsdStore& s, std::unique_ptr<OtherProgram>&, StoreFaults&) {
             // The store may not grow, and its events table fills its last page.
             s.exec("PRAGMA max_page_count=1;"); // answers with the least it can be now
             // The loop inserts distinct keys until SQLite answers SQLITE_FULL; for example, i=10
             // gives "FFFF000a". The loop has no other exit, so it depends on the page cap making
             // the table fill.
             for (int i = 0;; ++i) {
                 const QString sql = QStringLiteral("INSERT INTO events VALUES('FFFF%1','0','01.01."
                                                    "2020','00:00');")
                                         .arg(i, 4, 16, QChar('0'));
                 if (s.db->exec(sql.toUtf8().constData()) == SQLITE_FULL)
                     break;
             }
             return s.db;
         },
         "full"},
        {"not writable",
         [](DsdStore& s, std::unique_ptr<OtherProgram>&, StoreFaults& faults) {
             // A fresh connection is opened after the file is made read-only, so that it sees the
             // file as not writable. The check confirms that the open succeeded without write
             // access.
             faults.setReadOnly(s.path(), true);
             auto db = store::Database::open(s.path(), store::Database::Access::ReadWriteCreate).db;
             EXPECT_FALSE(db->writable());
             return db;
         },
         "not writable"},
    };
}

// Any tag other than "locked" or "full" gives the not-writable text. The leading tab matches how
// the log indents lines under a step.
QString causeLine(const std::string& which) {
    return u("\t") + (which == "locked" ? Locked : which == "full" ? Full : NotWritable);
}

TEST(StoreFailure, TheDownloadNamesTheCauseInRedAndClearsNothing) {
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.name);
        StoreFaults faults;
        // Each scenario gets its own faults, store and other, so a lock or a read-only flag does
        // not carry into the next one.
        DsdStore store;
        std::unique_ptr<OtherProgram> other;
        const std::shared_ptr<store::Database> db = f.arrange(store, other, faults);
        DsdImage img = oneErdBlock();
        ImageMemory memory(img);
        RecordingLog log;
        RecordingProgress progress;
        store::OperationContext c =
            operationContext(db.get(), store.erds, store.marks, log, progress, Now, Epoch);
        const DownloadResult r =
            downloadEvents(memory, c, {true, true, true}, {0x0C, store.imageFolder()});

        const QStringList t = log.texts();
        const QString cause = causeLine(f.cause);
        // The line reporting zero saved events must be red, and the cause must follow it directly,
        // also in red.
        const qsizetype saved = t.indexOf(u("\tСохранено событий : 0"));
        ASSERT_GE(saved, 0) << t.join('\n').toStdString();
        EXPECT_EQ(log.valueColour(int(saved)), LogColour::Red);
        ASSERT_LT(saved + 1, t.size());
        EXPECT_EQ(t[saved + 1], cause);
        EXPECT_EQ(log.valueColour(int(saved + 1)), LogColour::Red);
        // In the other two cases the register search fails first, with the cause on the very next
        // line, and both marks fail as well.
        if (std::string(f.cause) != "full") { // a full store still takes register rows
            EXPECT_EQ(t[1], u("Поиск новых ПРС : Найдено 1, добавлено 0, ошибок 1"));
            EXPECT_EQ(t[2], cause);
            EXPECT_TRUE(t.contains(u("\tПоиск новых меток : Найдено 2, добавлено 0, ошибок 2")));
        }
        EXPECT_EQ(t.last(), u("Операция завершена с ошибкой"));
        EXPECT_TRUE(
            t.contains(u("Очистка памяти УСД : Отменено из-за ошибок на предыдущих итерациях")));
        // Nothing was saved, the memory clear was cancelled and no byte was written to the DSD, so
        // its events can still be downloaded later.
        EXPECT_EQ(r.eventsSaved, 0);
        EXPECT_FALSE(r.cleared);
        EXPECT_TRUE(memory.writes.empty());
        // The exclusive lock must be released before the store is read back, or store.events()
        // would meet the same lock.
        other.reset();
        EXPECT_FALSE(store.events().join(' ').contains("00C0DE"));
    }
}

// A mark search alone against a read-only store: both marks count as errors, the log holds exactly
// four lines, and the cause, at index 2, is red.
TEST(StoreFailure, TheSearchesNameTheCause) {
    StoreFaults faults;
    DsdStore store;
    faults.setReadOnly(store.path(), true);
    auto db = store::Database::open(store.path(), store::Database::Access::ReadWriteCreate).db;
    DsdImage img = oneErdBlock();
    ImageMemory memory(img);
    RecordingLog log;
    RecordingProgress progress;
    store::OperationContext c = operationContext(db.get(), store.erds, store.marks, log, progress);
    const SearchResult r = findMarks(memory, c);
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(log.texts(), QStringList({u("Поиск новых Электронных меток"),
                                        u("Поиск : Найдено 2, добавлено 0, ошибок 2"), NotWritable,
                                        u("Операция завершена с ошибкой")}));
    EXPECT_EQ(log.valueColour(2), LogColour::Red);
}

// Another program that writes for a moment is waited for.
TEST(StoreFailure, AStoreLockedForAMomentIsWaitedFor) {
    DsdStore store;
    OtherProgram other(store.path());
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE;"), SQLITE_OK);
    // The lock is held for about 300 ms and then committed from another thread. The download must
    // wait through that time instead of failing.
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT;");
    });
    DsdImage img = oneErdBlock();
    ImageMemory memory(img);
    RecordingLog log;
    RecordingProgress progress;
    store::OperationContext c =
        operationContext(store.db.get(), store.erds, store.marks, log, progress, Now, Epoch);
    const DownloadResult r =
        downloadEvents(memory, c, {true, true, true}, {0x0C, store.imageFolder()});
    // The thread is joined before other and the thread object go out of scope; destroying a
    // joinable std::thread calls std::terminate.
    release.join();
    // All four events of the block are saved and the memory is cleared, as if the lock had never
    // been there.
    EXPECT_EQ(r.eventsSaved, 4);
    EXPECT_TRUE(r.faultless);
    EXPECT_TRUE(r.cleared);
    EXPECT_EQ(log.texts().last(), u("Операция успешно завершена"));
}

} // namespace
} // namespace kordan::dsd
