/*
 * Tests the download of events from a DSD image: the Download fixture builds a two-block image,
 * and run() passes it through ImageMemory to downloadEvents with a fresh log and a context dated
 * Now. The tests then check log texts and colours, stored rows, registered ERDs and marks, the
 * kept image file and whether the DSD was cleared. A broken block chain, a refused insert, an
 * unkept image, undated events or an overfull table leave the DSD uncleared, and unreadable pages
 * stop the run before anything is stored. Other tests decode event times across the 29-bit
 * rollover and the summer-time hours.
 */
#include "DsdFixture.h"
#include "devices/DeviceTime.h"
#include "dsd/DsdClear.h"
#include "dsd/DsdDownload.h"
#include "dsd/EventDecode.h"
#include "support/QtPrinters.h"
#include "support/ScopedTimeZone.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kordan::dsd {
namespace {

using namespace kordan::test;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Now names the kept image file (2026-12-12_08-30-15) and is the moment the decoding weighs event
// counts against.
const QDateTime Now(QDate(2026, 12, 12), QTime(8, 30, 15));
// The low byte 0C and the next six bytes 0000003C4D5E appear in the kept image's name; the top
// byte A2 does not.
constexpr uint64_t Rom = 0xA2'00'00'00'3C'4D'5E'0Cull;

// Seconds since the epoch of a moment.
uint32_t at(int y, int mo, int d, int h, int mi, int s = 0) {
    return uint32_t(devices::wallClockSeconds(Epoch, QDateTime(QDate(y, mo, d), QTime(h, mi, s))));
}

// Two ERDs' blocks, three and four events, as the ERDs leave them.
DsdImage twoBlocks() {
    DsdImage img;
    // setCount writes the block count into byte 31 of page 0, the byte cleared() checks.
    img.setCount(2);
    // Data begin at byte 128, past pages 0 to 3; words returns the offset after the last word
    // written, so a becomes block 0's end.
    int a =
        img.words(128, {ev(at(2026, 12, 10, 9, 15), 6), 0x00003C5A, ev(at(2026, 12, 10, 9, 45), 6),
                        0x00003C5B, ev(at(2026, 12, 10, 10, 5), 1)});
    img.block(0, 0x00A1F3, 128, a);
    // Block 1 starts where block 0 ends, the chain the download requires (see
    // AnEntryOutOfChainIsDroppedAndCancelsClearing).
    const int b = a;
    a = img.words(a, {ev(at(2026, 12, 11, 22, 0), 6), 0x00003C5A, ev(at(2026, 12, 11, 22, 30), 6),
                      0x00003C5C, ev(at(2026, 12, 11, 23, 0), 2), ev(at(2026, 12, 11, 23, 10), 3)});
    img.block(1, 0x00B200, b, a);
    return img;
}

// Each test gets a fresh store, log, progress and two-block image; memory reads and writes img in
// place, so img shows afterwards what the download did to the DSD.
struct Download : ::testing::Test {
    DsdStore store;
    RecordingLog log;
    RecordingProgress progress;
    DsdImage img = twoBlocks();
    // Declared after img, which it refers to, because members are built in declaration order.
    ImageMemory memory{img};
    QString imageFolder = store.imageFolder();

    // The options are, in order, ERD registration, mark registration and clearing, as the tests'
    // log lines show; the log is emptied so texts() holds this run only.
    DownloadResult run(DownloadOptions o = {true, true, true}) {
        log.clear();
        store::OperationContext c =
            operationContext(store.db.get(), store.erds, store.marks, log, progress, Now, Epoch);
        return downloadEvents(memory, c, o, {Rom, imageFolder});
    }
    // A cleared DSD has 0x33 first on page 0 and no block count in byte 31.
    bool cleared() const { return img.m[0] == 0x33 && img.m[31] == 0; }
};

TEST_F(Download, FaultlessWithEveryOptionReportsStoresRegistersAndClears) {
    // Taken before the run, to compare with the kept image and the data area afterwards.
    const DsdImage before = img;
    const DownloadResult r = run();

    EXPECT_EQ(
        log.texts(),
        QStringList({u("Загрузка данных с УСД"),
                     u("Поиск новых ПРС : Найдено 2, добавлено 2, ошибок 0"), u("Загрузка данных"),
                     u("\tБлоков данных ПРС : 2"), u("\tПрочитано блоков данных : 2"),
                     u("\tСобытий в прочитанных блоках : 7"), u("\tСохранено событий : 7"),
                     u("\tДата начала периода загруженных событий : 10.12.2026"),
                     u("\tДата окончания периода загруженных событий : 11.12.2026"),
                     u("\tПоиск новых меток : Найдено 3, добавлено 3, ошибок 0"),
                     u("Очистка памяти УСД : Выполнено"), u("Операция успешно завершена")}));
    EXPECT_TRUE(log.bold(0));
    EXPECT_TRUE(log.bold(11));
    // Lines carrying a count or an outcome show their value in blue when all went well.
    for (int i : {1, 3, 4, 5, 6, 9, 10})
        EXPECT_EQ(log.valueColour(i), LogColour::Blue) << i;

    // events() yields sorted rows of ERD, mark, date and time; events with no mark word after them
    // in twoBlocks carry 00000000.
    EXPECT_EQ(store.events(),
              QStringList({"00A1F3 00000000 10.12.2026 10:05", "00A1F3 00003C5A 10.12.2026 09:15",
                           "00A1F3 00003C5B 10.12.2026 09:45", "00B200 00000000 11.12.2026 23:00",
                           "00B200 00000000 11.12.2026 23:10", "00B200 00003C5A 11.12.2026 22:00",
                           "00B200 00003C5C 11.12.2026 22:30"}));
    EXPECT_GE(store.erds.find("00A1F3"), 0);
    EXPECT_GE(store.marks.find("00003C5C"), 0);
    EXPECT_TRUE(r.faultless);
    EXPECT_TRUE(cleared());
    // Clearing zeroes pages 1 to 3 and leaves the data area from byte 128 as it was.
    for (int p = 1; p < 4; ++p)
        EXPECT_TRUE(std::all_of(img.m.begin() + 32 * p, img.m.begin() + 32 * p + 32,
                                [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(img.m.begin() + 128, img.m.end(), before.m.begin() + 128));
    // The period runs from the earliest event, 10.12 09:15, to the latest, 11.12 23:10.
    EXPECT_EQ(r.period.start, devices::wallClock(QDate(2026, 12, 10), QTime(9, 15)));
    EXPECT_EQ(r.period.end, devices::wallClock(QDate(2026, 12, 11), QTime(23, 10)));

    // The image kept holds what was read; pages not read are 0xFF.
    EXPECT_EQ(r.imagePath, QDir(imageFolder).filePath("2026-12-12_08-30-15_0C-0000003C4D5E.bin"));
    // The expected name joins Now's date and time with the low byte and next six bytes of Rom.
    QFile f(r.imagePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    // The kept image is the full 8192 bytes, 256 pages of 32, with 0xFF where no page was read.
    ASSERT_EQ(kept.size(), 8192);
    const QByteArray original(reinterpret_cast<const char*>(before.m.data()), 8192);
    EXPECT_EQ(kept.left(32), original.left(32));             // the block table page
    // With two blocks the table fits in page 0, so pages 1 to 3 are not read.
    EXPECT_EQ(kept.mid(32, 96), QByteArray(96, char(0xFF))); // pages 1-3, not read
    EXPECT_EQ(kept.mid(128, 64), original.mid(128, 64));     // the data pages 4 and 5
    EXPECT_EQ(kept.mid(192), QByteArray(8192 - 192, char(0xFF)));
    EXPECT_EQ(progress.steps.last(), u("Очистка памяти УСД"));
    EXPECT_EQ(progress.position, ClearingSteps);
}

TEST_F(Download, SameDsdTwiceGivesTheSameReportAndNoNewRowsAndKeepsBothImages) {
    // With all options off nothing is registered and the DSD is not cleared, so the second run
    // sees the same image.
    const DownloadResult first = run({false, false, false});
    const QStringList report = log.texts();
    const QStringList rows = store.events();
    const DownloadResult second = run({false, false, false});
    EXPECT_EQ(log.texts(), report);
    EXPECT_EQ(store.events(), rows);
    // The second run reports the seven events as saved though no row is added.
    EXPECT_EQ(second.eventsSaved, 7);
    EXPECT_TRUE(second.faultless);
    EXPECT_NE(first.imagePath, second.imagePath);
    // Both runs share Now, so the second image's name would repeat; it gets the -2 suffix instead.
    EXPECT_TRUE(second.imagePath.endsWith("-2.bin"));
    EXPECT_EQ(report[1], u("Поиск новых ПРС : Опция не выбрана"));
    EXPECT_EQ(report[9], u("\tПоиск новых меток : Опция не выбрана"));
    EXPECT_EQ(report[10], u("Очистка памяти УСД : Опция не выбрана"));
    EXPECT_EQ(report[11], u("Операция успешно завершена"));
    EXPECT_TRUE(store.erds.empty());
    EXPECT_FALSE(cleared());
}

TEST_F(Download, AnEntryOutOfChainIsDroppedAndCancelsClearing) {
    // Block 1 starts at 200, not at block 0's end, so it is dropped; block 2 follows the dropped
    // block rather than block 0, so only one block is read.
    img.setCount(3);
    img.block(1, 0x00B200, 200, 240); // does not start where block 0 ends
    img.block(2, 0x00C300, 240, 260); // starts where the dropped one ends
    // The store is not reset between the two passes; the second pass runs on what the first left.
    for (bool autoClear : {true, false}) {
        const DownloadResult r = run({true, false, autoClear});
        EXPECT_EQ(log.texts()[4], u("\tПрочитано блоков данных : 1"));
        EXPECT_EQ(log.valueColour(4), LogColour::Red);
        EXPECT_EQ(log.texts().last(), u("Операция завершена с ошибкой"));
        if (autoClear) {
            EXPECT_EQ(log.texts()[10], u("Очистка памяти УСД : Отменено из-за ошибок на "
                                         "предыдущих итерациях"));
        }
        EXPECT_FALSE(r.faultless);
        EXPECT_FALSE(cleared());
        // Dropped entries still give their ERD numbers.
        EXPECT_GE(store.erds.find("00C300"), 0);
    }
}

TEST_F(Download, AFailedInsertRollsItsBlockBackAndTheOthersAreStored) {
    // The trigger aborts one insert of block 00B200; that block's rows roll back while block
    // 00A1F3's three are kept.
    store.exec("CREATE TRIGGER no_b200 BEFORE INSERT ON events WHEN NEW.event_erd = '00B200' "
               "AND NEW.event_time = '22:30' BEGIN SELECT RAISE(ABORT, 'read-only'); END;");
    const DownloadResult r = run();
    EXPECT_EQ(log.texts()[6], u("\tСохранено событий : 3"));
    EXPECT_EQ(log.valueColour(6), LogColour::Red);
    EXPECT_EQ(log.texts()[7], u("\tОшибка хранилища данных: read-only")); // the trigger's words
    EXPECT_EQ(log.valueColour(7), LogColour::Red);
    // The extra error line pushes the clearing line down to entry 11.
    EXPECT_EQ(log.texts()[11],
              u("Очистка памяти УСД : Отменено из-за ошибок на предыдущих итерациях"));
    EXPECT_EQ(log.texts().last(), u("Операция завершена с ошибкой"));
    EXPECT_EQ(store.events().size(), 3);
    EXPECT_FALSE(store.events().join(' ').contains("00B200"));
    // The period covers stored events only, so it ends with 00A1F3's last event.
    EXPECT_EQ(r.period.end, devices::wallClock(QDate(2026, 12, 10), QTime(10, 5))); // stored only
    EXPECT_FALSE(cleared());
}

TEST_F(Download, AFailedMarkRegistrationEndsWithAnError) {
    // Refusing mark 00003C5B leaves the other two registered and one counted as an error.
    store.exec("CREATE TRIGGER no_marks BEFORE INSERT ON marks WHEN NEW.num_mark = '00003C5B' "
               "BEGIN SELECT RAISE(ABORT, 'no'); END;");
    run({false, true, false});
    EXPECT_EQ(log.texts()[9], u("\tПоиск новых меток : Найдено 3, добавлено 2, ошибок 1"));
    EXPECT_EQ(log.valueColour(9), LogColour::Red);
    EXPECT_EQ(log.texts().last(), u("Операция завершена с ошибкой"));
}

TEST_F(Download, UnreadablePagesStoreNothingAndClearNothing) {
    // count replaces the block count, fail lists pages whose reads fail, lift is the read after
    // which the device goes (-1: never), and erdsAdded says whether ERDs are registered before the
    // fault.
    struct Case {
        const char* name;
        int count;
        std::set<int> fail;
        int lift;
        bool erdsAdded;
    };
    // A count of 7 makes the table reach page 1, so its failing read hits the table; page 5 fails
    // inside the blocks' data.
    for (const Case& c :
         {Case{"page 0", 2, {0}, -1, false}, Case{"block table", 7, {1}, -1, false},
          Case{"data area", 2, {5}, -1, false}, Case{"lifted in the data area", 2, {}, 3, false}}) {
        SCOPED_TRACE(c.name);
        // Each case builds its own store, image and log, so no case sees rows or files from
        // another.
        DsdStore fresh;
        DsdImage image = twoBlocks();
        image.setCount(c.count);
        ImageMemory mem(image);
        mem.failReads = c.fail;
        mem.liftAfterReads = c.lift;
        RecordingLog l;
        store::OperationContext ctx =
            operationContext(fresh.db.get(), fresh.erds, fresh.marks, l, progress, Now, Epoch);
        const DownloadResult r =
            downloadEvents(mem, ctx, {true, true, true}, {Rom, fresh.imageFolder()});
        EXPECT_FALSE(r.readOk);
        EXPECT_EQ(l.texts().mid(l.lineCount() - 2),
                  QStringList({u("Ошибка чтения страниц памяти УСД"), u("Операция прервана")}));
        EXPECT_EQ(l.lines[size_t(l.lineCount() - 2)].front().colour, LogColour::Red);
        EXPECT_TRUE(fresh.events().isEmpty());
        // A failed read writes nothing to the DSD, stores and registers nothing, and creates no
        // image folder.
        EXPECT_EQ(image.m[0] == 0x33, false);
        EXPECT_TRUE(mem.writes.empty());
        EXPECT_EQ(!fresh.erds.empty(), c.erdsAdded);
        EXPECT_TRUE(fresh.marks.empty());
        EXPECT_FALSE(QDir(fresh.imageFolder()).exists());
    }
}

// The store calls back into the test whenever a row goes in, and looks for the image then.
void imageKeptYet(sqlite3_context* ctx, int, sqlite3_value**) {
    // The user data is the fixture's imageFolder, registered below; the fixture outlives every
    // call.
    const auto* folder = static_cast<const QString*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, QDir(*folder).entryList({"*.bin"}, QDir::Files).size());
}

TEST_F(Download, TheImageIsKeptBeforeAnyRowGoesIntoTheStore) {
    // Registered with no arguments on the store's own connection so the triggers below can call
    // it.
    ASSERT_EQ(sqlite3_create_function(store.db->handle(), "image_kept", 0, SQLITE_UTF8,
                                      &imageFolder, imageKeptYet, nullptr, nullptr),
              SQLITE_OK);
    store.exec("CREATE TABLE seen(tbl, images);");
    // Each insert into the three tables first records how many .bin files the image folder holds
    // at that moment.
    for (const char* table : {"erd", "marks", "events"}) {
        const QString trigger = QString("CREATE TRIGGER seen_%1 BEFORE INSERT ON %1 BEGIN "
                                        "INSERT INTO seen VALUES('%1', image_kept()); END;")
                                    .arg(table);
        store.exec(trigger.toUtf8().constData());
    }
    const DownloadResult r = run();
    ASSERT_TRUE(r.faultless);
    QStringList seen;
    {
        store::Statement st(*store.db, "SELECT tbl, images FROM seen;");
        while (st.step() == SQLITE_ROW)
            seen << st.text(0) + '=' + st.text(1);
    }
    // Two ERDs, seven events and three marks went in, each with the image already there.
    EXPECT_EQ(seen.size(), 12);
    // A zero would mean a row went in before the image file existed.
    EXPECT_EQ(seen.filter("=0").size(), 0) << seen.join(' ').toStdString();
}

TEST_F(Download, AnImageThatCannotBeKeptCancelsClearingButEventsAreStored) {
    // A path under a plain file, so the image folder cannot be created.
    imageFolder = store.dir.write("not-a-folder", "x") + "/images";
    const DownloadResult r = run();
    EXPECT_TRUE(log.texts().join('\n').contains(u("Образ памяти УСД не сохранен")));
    EXPECT_EQ(r.eventsSaved, 7);
    EXPECT_EQ(store.events().size(), 7);
    EXPECT_FALSE(r.faultless);
    EXPECT_FALSE(cleared());
    EXPECT_EQ(log.texts().last(), u("Операция завершена с ошибкой"));
}

TEST_F(Download, WordsAreAssignedAsTheErdsLeaveThem) {
    // img is replaced through this alias so memory, built on img, reads the new content.
    DsdImage& i = img;
    i = DsdImage();
    i.setCount(1);
    // A mark touch whose mark word follows two zero words; a mark word whose low bits are 6;
    // two touches of one mark in one minute; a mark touch that is the last word read.
    int a = i.words(128, {ev(6, 6), 0, 0, 0x12345678, ev(60, 6), ev(61, 6) /* a mark word */,
                          ev(70, 0), ev(75, 6), 0x00000ABC, ev(80, 6), 0x00000ABC});
    // The final event is written alone so it is the last word of the block, with no mark word
    // after it.
    a = i.words(a, {ev(120, 6)});
    i.block(0, 0x000001, 128, a);
    const DownloadResult r = run({false, false, false});
    // Six events read and six saved, yet five rows: the two touches of mark 00000ABC both fall in
    // minute 00:01 and give one identical row, and the last event, with nothing after it, has mark
    // 00000000.
    EXPECT_EQ(r.eventsRead, 6);
    EXPECT_EQ(r.eventsSaved, 6);
    QStringList expected{"000001 00000000 01.01.2010 00:01", "000001 00000000 01.01.2010 00:02",
                         "000001 00000ABC 01.01.2010 00:01", "000001 12345678 01.01.2010 00:00",
                         "000001 000001EE 01.01.2010 00:01"};
    expected.sort();
    EXPECT_EQ(store.events(), expected);
}

TEST_F(Download, BlockTablesOfTwentyAndMoreAndABlockToTheEndOfMemory) {
    // Twenty blocks fill the table; page 4 is data only.
    DsdImage i;
    i.setCount(20);
    int a = 128;
    for (int k = 0; k < 20; ++k) {
        const int start = a;
        a = i.words(a, {ev(uint32_t(3600 * (k + 1)), 1)});
        i.block(k, uint32_t(0x100 + k), start, a);
    }
    img = i;
    DownloadResult r = run({false, false, false});
    // Reads start at page 0, and page 4 is fetched once, as data only.
    EXPECT_EQ(memory.reads.front(), 0);
    EXPECT_EQ(std::count(memory.reads.begin(), memory.reads.end(), 4), 1);
    EXPECT_EQ(r.blocksRead, 20);
    EXPECT_EQ(r.eventsSaved, 20);
    EXPECT_TRUE(r.faultless);

    // A block whose end field is 0 runs to byte 8192: its top half is read too.
    img = DsdImage();
    img.setCount(1);
    img.entry(0, 0x000777, dsd::encodeDescriptor(128, 8192));
    // One event in the last word, bytes 8188 to 8191, and one at the block's start.
    img.words(8188, {ev(3600, 1)});
    img.words(128, {ev(60, 1)});
    memory.reads.clear();
    r = run({false, false, true});
    EXPECT_EQ(r.eventsSaved, 2);
    // The last page read is 255: 8192 / 32 gives 256 pages numbered from 0.
    EXPECT_EQ(memory.reads.back(), 255);
    EXPECT_TRUE(cleared());
}

// The ERDs count 29 bits of seconds; past 05.01.2027 18:48:31 the count starts again at 0.
TEST(EventTime, RolloverKeepsTrueDatesOnBothSidesOfTheBoundary) {
    struct Case {
        uint32_t seconds;
        QDateTime now;
        QDateTime expected;
    };
    const auto wall = [](QDate d, QTime t) {
        return devices::wallClock(d, t);
    };
    const QDateTime last = wall(QDate(2027, 1, 5), QTime(18, 48, 31));
    // The first three cases take the count as it is; the fourth, recorded after the rollover,
    // lands on 09.01.2027 because now is past the boundary.
    const Case cases[] = {
        {6, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), wall(QDate(2010, 1, 1), QTime(0, 0, 6))},
        {0x1FFFFFFF, QDateTime(QDate(2026, 12, 12), QTime(8, 0)), last},
        {0x1FFFFFFF, QDateTime(QDate(2027, 1, 10), QTime(8, 0)), last},
        // Recorded on 09.01.2027, downloaded on 10.01.2027.
        {uint32_t(devices::wallClockSeconds(last.addSecs(1),
                                            QDateTime(QDate(2027, 1, 9), QTime(12, 0)))),
         QDateTime(QDate(2027, 1, 10), QTime(8, 0)), wall(QDate(2027, 1, 9), QTime(12, 0))},
        // A clock a few hours ahead of the PC is still this year, not seventeen years back.
        {uint32_t(0x20000000 - 100), QDateTime(QDate(2027, 1, 5), QTime(18, 0)), last.addSecs(-99)},
        // A PC clock before the boundary: the count is taken as it is.
        {100, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), wall(QDate(2010, 1, 1), QTime(0, 1, 40))},
    };
    // eventMoment turns the count into a wall-clock moment from Epoch, with now choosing the side
    // of the rollover.
    for (const Case& c : cases)
        EXPECT_EQ(eventMoment(c.seconds, Epoch, c.now), c.expected) << c.seconds;
}

// A wall-clock date and time in the hour a summer-time change skips or repeats decodes to
// its own texts, like any other hour.
TEST(EventTexts, TheHoursOfTheSummerTimeChanges) {
    struct Case {
        const char* zone;
        QDate day;
        QTime time;
        const char *date, *hm;
    };
    // Berlin skips 02:00-02:59 on 29.03 and repeats an hour on 25.10; New York does the same on
    // 08.03 and 01.11.
    const Case cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 0, 0), "29.03.2026", "02:00"},
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 30, 59), "29.03.2026", "02:30"},
        {"Europe/Berlin", QDate(2026, 3, 29), QTime(2, 59, 59), "29.03.2026", "02:59"},
        {"Europe/Berlin", QDate(2026, 10, 25), QTime(2, 15, 0), "25.10.2026", "02:15"},
        {"America/New_York", QDate(2026, 3, 8), QTime(2, 45, 0), "08.03.2026", "02:45"},
        {"America/New_York", QDate(2026, 11, 1), QTime(1, 10, 0), "01.11.2026", "01:10"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + c.date + " " + c.hm);
        const uint32_t seconds = at(c.day.year(), c.day.month(), c.day.day(), c.time.hour(),
                                    c.time.minute(), c.time.second());
        // The mark number fills the upper 32 bits and the event word the lower 32.
        const int64_t element = int64_t(uint64_t(0x00003C5A) << 32 | ev(seconds, 6));
        const StoredEvent e = storedEvent(0x00A1F3, element, Epoch, Now);
        EXPECT_TRUE(e.dated());
        EXPECT_EQ(e.erd, "00A1F3");
        EXPECT_EQ(e.mark, "00003C5A");
        EXPECT_EQ(e.date, c.date);
        EXPECT_EQ(e.time, c.hm);
        EXPECT_EQ(e.moment.date(), c.day);
    }
    // No epoch, no texts: such an event cannot be stored.
    EXPECT_FALSE(storedEvent(0x00A1F3, ev(60, 1), QDateTime(), Now).dated());
}

// Events of one ERD and mark in the night of each change: every one is stored with its
// date and time (none merged into an empty one), and the DSD is cleared.
TEST_F(Download, EventsInTheHoursOfTheSummerTimeChangesKeepTheirTimes) {
    ScopedTimeZone tz("Europe/Berlin");
    img = DsdImage();
    img.setCount(1);
    // Four events around the March change and three around the October one, all but the last
    // followed by mark 00003C5A.
    const int end = img.words(
        128, {ev(at(2026, 3, 29, 1, 55), 6), 0x00003C5A, ev(at(2026, 3, 29, 2, 5), 6), 0x00003C5A,
              ev(at(2026, 3, 29, 2, 40), 6), 0x00003C5A, ev(at(2026, 3, 29, 3, 10), 6), 0x00003C5A,
              ev(at(2026, 10, 25, 2, 20), 6), 0x00003C5A, ev(at(2026, 10, 25, 2, 50), 6),
              0x00003C5A, ev(at(2026, 10, 25, 2, 55), 1)});
    img.block(0, 0x00A1F3, 128, end);
    const DownloadResult r = run({false, false, true});
    // Seven distinct rows: 02:05 and 02:40 on 29.03 fall in the skipped hour, and 02:20 and 02:50
    // on 25.10 fall in the repeated one.
    EXPECT_EQ(store.events(),
              QStringList({"00A1F3 00000000 25.10.2026 02:55", "00A1F3 00003C5A 25.10.2026 02:20",
                           "00A1F3 00003C5A 25.10.2026 02:50", "00A1F3 00003C5A 29.03.2026 01:55",
                           "00A1F3 00003C5A 29.03.2026 02:05", "00A1F3 00003C5A 29.03.2026 02:40",
                           "00A1F3 00003C5A 29.03.2026 03:10"}));
    EXPECT_EQ(r.eventsSaved, 7);
    EXPECT_TRUE(r.faultless);
    EXPECT_TRUE(cleared());
    EXPECT_EQ(log.texts()[7], u("\tДата начала периода загруженных событий : 29.03.2026"));
    EXPECT_EQ(log.texts()[8], u("\tДата окончания периода загруженных событий : 25.10.2026"));
}

// Events whose date and time cannot be formed are failed events: not stored, the run not
// faultless and the DSD kept.
TEST_F(Download, EventsWithoutTextsAreNotStoredAndNothingIsCleared) {
    // A null epoch, so no event can be given a date and time.
    store::OperationContext c =
        operationContext(store.db.get(), store.erds, store.marks, log, progress, Now, QDateTime());
    const DownloadResult r = downloadEvents(memory, c, {false, false, true}, {Rom, imageFolder});
    EXPECT_TRUE(r.readOk);
    EXPECT_EQ(r.eventsRead, 7);
    EXPECT_EQ(r.eventsSaved, 0);
    EXPECT_EQ(log.texts()[6], u("\tСохранено событий : 0"));
    EXPECT_EQ(log.valueColour(6), LogColour::Red);
    EXPECT_TRUE(store.events().isEmpty());
    EXPECT_FALSE(r.faultless);
    EXPECT_FALSE(cleared());
    EXPECT_EQ(log.texts().last(), u("Операция завершена с ошибкой"));
}

// Only entries 0 to 19 are the table: a count of 21 reads no entry from the data area, is
// a fault, and stores no event and registers no ERD or mark from the words past the blocks.
TEST_F(Download, ACountThatTheTableCannotHoldIsAFault) {
    // overfullTable holds a count of 21, one more than the table's twenty entries, as log entry 3
    // shows.
    img = overfullTable();
    const DownloadResult r = run({true, true, true});
    // Page 4 is fetched once: the 21st entry, which would lie in the data area, is not read.
    EXPECT_EQ(std::count(memory.reads.begin(), memory.reads.end(), 4), 1);
    EXPECT_EQ(r.blocksRead, 20);
    EXPECT_EQ(r.eventsRead, 21);
    EXPECT_EQ(r.eventsSaved, 21);
    EXPECT_FALSE(store.events().join(' ').contains("000BAD"));
    EXPECT_FALSE(store.events().join(' ').contains("00ABCDEF"));
    EXPECT_EQ(store.events().size(), 21);
    EXPECT_LT(store.erds.find("000BAD"), 0);
    EXPECT_EQ(store.erds.size(), 20);
    EXPECT_LT(store.marks.find("00ABCDEF"), 0);
    EXPECT_EQ(log.texts()[3], u("\tБлоков данных ПРС : 21"));
    EXPECT_EQ(log.valueColour(3), LogColour::Red);
    EXPECT_EQ(log.texts()[4], u("\tЧисло блоков данных больше, чем вмещает таблица УСД (20)"));
    EXPECT_FALSE(r.faultless);
    EXPECT_FALSE(cleared());
    EXPECT_EQ(log.texts().last(), u("Операция завершена с ошибкой"));
}

} // namespace
} // namespace kordan::dsd
