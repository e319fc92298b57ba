/*
 * Tests the event query from day selection to the finished table. queryDays picks the day range,
 * hourOf reads the hour of a time text, and EventTable lays events out as date, ERD and mark rows
 * under hour columns. queryEvents reads a store built by makeStore and groups rows by register
 * labels. QueryTest builds one store per test, opens it read-only and loads the ERD register
 * before querying. Progress1 records how far a query reported progress.
 */
#include "store/EventQuery.h"

#include "StoreFixture.h"
#include "app/Progress.h"
#include "store/Database.h"
#include "store/Register.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace kordan::store {
namespace {

using test::TempDir;

// Expected Cyrillic texts are written as UTF-8 literals, so they are turned into QString through
// this helper.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Dates in the cases are dd.MM.yyyy texts; a text that does not parse yields an invalid QDate.
QDate d(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// With threeDays the range is today and the two days before it, whatever from and to say:
// 01.03.2013 gives 27.02.2013 (2013 has no 29 February), while 01.03.2012 gives 28.02.2012 because
// 29.02.2012 exists. Without it the range is from..to, and a to before from (15.01 to 10.01)
// collapses to the single day from.
TEST(EventQuery, DaysOfTheQuery) {
    const struct {
        bool threeDays;
        const char *today, *from, *to, *first, *last;
    } cases[] = {
        {true, "01.03.2013", "01.01.2013", "05.01.2013", "27.02.2013", "01.03.2013"},
        {true, "01.03.2012", "01.01.2013", "05.01.2013", "28.02.2012", "01.03.2012"}, // 29.02
        {true, "01.01.2013", "01.01.2013", "05.01.2013", "30.12.2012", "01.01.2013"},
        {false, "01.03.2013", "01.01.2013", "05.01.2013", "01.01.2013", "05.01.2013"},
        {false, "01.03.2013", "15.01.2013", "10.01.2013", "15.01.2013", "15.01.2013"},
        {false, "01.03.2013", "15.01.2013", "15.01.2013", "15.01.2013", "15.01.2013"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.today, c.from, c.to).toStdString());
        // queryDays returns the first and last day as a pair, unpacked here.
        const auto [first, last] = queryDays(c.threeDays, d(c.today), d(c.from), d(c.to));
        EXPECT_EQ(first, d(c.first));
        EXPECT_EQ(last, d(c.last));
    }
}

// Only H:MM or HH:MM with an optional seconds part gives an hour, and only 0..23; hour 24, minute
// 60, no colon, a bare "1200" or any non-digit all give -1.
TEST(EventQuery, HourOfATime) {
    const struct {
        const char* text;
        int hour;
    } cases[] = {{"00:00", 0},     {"09:05", 9},  {"23:59", 23}, {"7:30", 7},
                 {"12:30:15", 12}, {"24:00", -1}, {"12:60", -1}, {"", -1},
                 {"ab:cd", -1},    {"12", -1},    {"12:3x", -1}, {"1200", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(hourOf(QString::fromLatin1(c.text)), c.hour) << c.text;
}

// The texts of a table row, empty cells included.
QStringList rowTexts(const EventTable& t, int r) {
    QStringList out;
    for (const EventCell& c : t.row(r).cells)
        out << c.text;
    return out;
}

// A row of 26 cells with the given ones filled.
QStringList cells(std::initializer_list<std::pair<int, const char*>> filled) {
    // Every cell starts as an empty string, so the cells not listed compare equal to the empty
    // cells of a real row.
    QStringList out(EventTable::Columns);
    for (const auto& [column, text] : filled)
        out[column] = u(text);
    return out;
}

// A fresh table has the header row and one more row; the header's hour columns run 0:00..23:00
// from column 2, so hour h lands in column h + 2.
TEST(EventTable, DayByHourRowsMergesAndLines) {
    EventTable t;
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_FALSE(t.hasEvents());
    EXPECT_EQ(t.cell(0, 0).text, u("ПРС"));
    EXPECT_EQ(t.cell(0, 1).text, u("Метка"));
    EXPECT_EQ(t.cell(0, 2).text, "0:00");
    EXPECT_EQ(t.cell(0, 25).text, "23:00");

    const struct {
        const char *erd, *mark, *date, *time;
    } events[] = {
        {"A", "M1", "01.01.2013", "10:05"}, {"A", "M1", "01.01.2013", "10:40"},
        {"A", "M1", "01.01.2013", "11:00"}, {"A", "M2", "01.01.2013", "09:00"},
        {"A", "M3", "01.01.2013", "09:00"}, {"B", "M1", "01.01.2013", "00:00"},
        {"B", "M1", "01.01.2013", "23:59"}, {"A", "M1", "02.01.2013", "08:00"},
        {"A", "M1", "02.01.2013", "08:01"}, {"A", "M1", "02.01.2013", "08:02"},
    };
    // The events cover each layout rule: two A/M1 times in hour 10 share one cell, B fills the
    // first and last hour columns, and a second date starts a new date row.
    for (const auto& e : events)
        ASSERT_TRUE(t.add(u(e.erd), u(e.mark), u(e.date), u(e.time)));
    // An unreadable time changes nothing.
    EXPECT_FALSE(t.add("C", "M9", "03.01.2013", "25:00"));

    // Eight rows: header, date 01.01, A/M1, M2 and M3 (ERD cell left empty under the same ERD),
    // B/M1, date 02.01, A/M1.
    ASSERT_EQ(t.rowCount(), 8);
    EXPECT_TRUE(t.hasEvents());
    EXPECT_EQ(t.events(), 10);
    EXPECT_EQ(rowTexts(t, 1), cells({{0, "Дата:"}, {2, "01.01.2013"}}));
    EXPECT_EQ(t.cell(1, 0).align, CellAlign::Right);
    EXPECT_EQ(t.cell(1, 2).align, CellAlign::Center);
    // 10:05 and 10:40 are hour 10, so they share column 12, one time per line; 11:00 goes to
    // column 13.
    EXPECT_EQ(rowTexts(t, 2), cells({{0, "A"}, {1, "M1"}, {12, "10:05\n10:40"}, {13, "11:00"}}));
    EXPECT_EQ(t.cell(2, 0).align, CellAlign::Left);
    EXPECT_EQ(t.cell(2, 1).align, CellAlign::Left);
    EXPECT_EQ(t.cell(2, 12).align, CellAlign::Center);
    EXPECT_EQ(rowTexts(t, 3), cells({{1, "M2"}, {11, "09:00"}}));
    EXPECT_EQ(rowTexts(t, 4), cells({{1, "M3"}, {11, "09:00"}}));
    EXPECT_EQ(rowTexts(t, 5), cells({{0, "B"}, {1, "M1"}, {2, "00:00"}, {25, "23:59"}}));
    EXPECT_EQ(rowTexts(t, 6), cells({{0, "Дата:"}, {2, "02.01.2013"}}));
    EXPECT_EQ(rowTexts(t, 7), cells({{0, "A"}, {1, "M1"}, {10, "08:00\n08:01\n08:02"}}));

    const std::vector<EventRowKind> kinds = {
        EventRowKind::Header, EventRowKind::Date, EventRowKind::Erd,  EventRowKind::Mark,
        EventRowKind::Mark,   EventRowKind::Erd,  EventRowKind::Date, EventRowKind::Erd};
    // A row's line count is its largest number of times in one cell: row 2 holds two times in
    // column 12 and row 7 three in column 10.
    const std::vector<int> lines = {1, 1, 2, 1, 1, 1, 1, 3};
    for (int r = 0; r < t.rowCount(); ++r) {
        EXPECT_EQ(t.row(r).kind, kinds[size_t(r)]) << r;
        EXPECT_EQ(t.row(r).lines, lines[size_t(r)]) << r;
    }
    // Read as row, column, rows, columns: each date row joins columns 0-1 and the 24 hour columns,
    // and ERD A's cell spans its three mark rows 2-4; B has one mark, so its cell needs no span.
    const std::vector<CellSpan> spans = {
        {1, 0, 1, 2}, {1, 2, 1, 24}, {2, 0, 3, 1}, {6, 0, 1, 2}, {6, 2, 1, 24}};
    EXPECT_EQ(t.spans(), spans);
}

// Every callback except advance is ignored; advance sums its steps so a test can check how far a
// query got.
class Progress1 : public Progress {
public:
    void start(const QString&, const QString&, int) override {}
    void setStep(const QString&) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
    void advance(int by) override { advanced += by; }
    void finish() override {}
    int advanced = 0;
};

// The store holds two registered marks and three registered ERDs, two sharing one description and
// one with an empty one; events also use ERD 000009 and mark 00000003, which no register holds,
// and two events fall on 09.01 and 11.01, outside the one-day queries.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("kordan.dbs");
        // "Ворота", "Арка", "Иванов" in Windows-1251.
        test::makeStore(
            path, {{"00000001", "\xC2\xEE\xF0\xEE\xF2\xE0"}, {"00000002", "\xC0\xF0\xEA\xE0"}},
            {{"000001", "\xC8\xE2\xE0\xED\xEE\xE2"},
             {"000002", "\xC8\xE2\xE0\xED\xEE\xE2"},
             {"000003", ""}},
            {
                {"000001", "00000001", "10.01.2013", "10:00"},
                {"000001", "00000002", "10.01.2013", "10:30"},
                {"000001", "00000003", "10.01.2013", "11:00"},
                {"000002", "00000001", "10.01.2013", "12:00"},
                {"000009", "00000001", "10.01.2013", "09:00"},
                {"000003", "00000002", "10.01.2013", "08:00"},
                {"000001", "00000001", "09.01.2013", "07:00"},
                {"000001", "00000001", "11.01.2013", "07:00"},
            });
        // open returns a result whose db member is the shared connection; an ASSERT failing in
        // SetUp stops the test before its body runs.
        db = Database::open(path, Database::Access::ReadOnly).db;
        ASSERT_TRUE(db);
        // The loaded register is what erdNumberFor searches in OneErdByItsDescriptionOrNumber.
        ASSERT_FALSE(erd.load(*db).readFailed);
    }

    // Column texts (0 and 1, then every filled hour cell) of each row after the header.
    std::vector<QStringList> rows(const EventTable& t) {
        std::vector<QStringList> out;
        for (int r = 1; r < t.rowCount(); ++r) {
            QStringList row{t.cell(r, 0).text, t.cell(r, 1).text};
            for (int c = 2; c < EventTable::Columns; ++c)
                if (!t.cell(r, c).text.isEmpty())
                    row << t.cell(r, c).text;
            out.push_back(row);
        }
        return out;
    }

    TempDir dir;
    QString path;
    std::shared_ptr<Database> db;
    Register erd{RegisterKind::Erd};
};

// An empty ERD text in the query means every ERD.
TEST_F(QueryTest, AllErdsOrderedByMarkNumberOrByLocation) {
    Progress1 progress;
    EventQueryResult r = queryEvents(test::TestContext(db.get(), {}, &progress),
                                     {{}, d("10.01.2013"), d("10.01.2013"), MarkOrder::Number});
    EXPECT_TRUE(r.prepared);
    EXPECT_FALSE(r.stepFailed);
    // One step is reported for the whole query.
    EXPECT_EQ(progress.advanced, 1);
    // Unregistered ERD first under its number, the ERD with an empty description under its
    // number, then the two ERDs that share a description as one group, each mark once.
    const std::vector<QStringList> byNumber = {
        {u("Дата:"), "", "10.01.2013"}, {"000009", u("Ворота"), "09:00"},
        {"000003", u("Арка"), "08:00"}, {u("Иванов"), u("Ворота"), "10:00", "12:00"},
        {"", u("Арка"), "10:30"},       {"", "00000003", "11:00"},
    };
    EXPECT_EQ(rows(r.table), byNumber);

    // This context is built without progress, so the query runs with nothing to report to.
    r = queryEvents(test::TestContext(db.get()),
                    {{}, d("10.01.2013"), d("10.01.2013"), MarkOrder::Location});
    // An unregistered mark sorts before the registered ones.
    const std::vector<QStringList> byLocation = {
        {u("Дата:"), "", "10.01.2013"},
        {"000009", u("Ворота"), "09:00"},
        {"000003", u("Арка"), "08:00"},
        {u("Иванов"), "00000003", "11:00"},
        {"", u("Арка"), "10:30"},
        {"", u("Ворота"), "10:00", "12:00"}, // the same label: one row
    };
    EXPECT_EQ(rows(r.table), byLocation);
}

// erdNumberFor turns a description or a number into the number the query filters on.
TEST_F(QueryTest, OneErdByItsDescriptionOrNumber) {
    // A description two ERDs share picks the first in the register, letter case ignored.
    EXPECT_EQ(erdNumberFor(erd, u("иВАНОВ")), "000001");
    EXPECT_EQ(erdNumberFor(erd, "000003"), "000003"); // empty description: its number
    EXPECT_EQ(erdNumberFor(erd, "000009"), "000009"); // not registered

    // A range of three days gives three date rows, each with only ERD 000001's events.
    EventQueryResult r =
        queryEvents(test::TestContext(db.get()), {"000001", d("09.01.2013"), d("11.01.2013")});
    const std::vector<QStringList> expected = {
        {u("Дата:"), "", "09.01.2013"}, {u("Иванов"), u("Ворота"), "07:00"},
        {u("Дата:"), "", "10.01.2013"}, {u("Иванов"), u("Ворота"), "10:00"},
        {"", u("Арка"), "10:30"},       {"", "00000003", "11:00"},
        {u("Дата:"), "", "11.01.2013"}, {u("Иванов"), u("Ворота"), "07:00"},
    };
    EXPECT_EQ(rows(r.table), expected);

    // Chosen text is a value, never statement text.
    for (const char* text : {"x' OR '1'='1", "000001' --", "'; DELETE FROM events; --"}) {
        r = queryEvents(test::TestContext(db.get()), {u(text), d("01.01.2000"), d("01.01.2100")});
        EXPECT_TRUE(r.prepared) << text;
        EXPECT_FALSE(r.table.hasEvents()) << text;
    }
    // A number that Windows-1251 cannot hold matches nothing.
    r = queryEvents(test::TestContext(db.get()), {u("ПРС ✓"), d("01.01.2000"), d("01.01.2100")});
    EXPECT_TRUE(r.prepared);
    EXPECT_FALSE(r.table.hasEvents());
}

// Every event lies before 12.01.2013, so nothing is found.
TEST_F(QueryTest, NoEventsLeaveTheHeaderAndOneEmptyRow) {
    const EventQueryResult r =
        queryEvents(test::TestContext(db.get()), {{}, d("12.01.2013"), d("31.12.2013")});
    EXPECT_TRUE(r.prepared);
    EXPECT_EQ(r.table.rowCount(), 2);
    EXPECT_EQ(r.table.row(1).kind, EventRowKind::Empty);
    EXPECT_FALSE(r.table.hasEvents());
    EXPECT_TRUE(r.table.spans().empty());
}

TEST_F(QueryTest, UnreadableTimesAreCountedNotPlaced) {
    // A time that hourOf rejects is written behind the open connection, and the store is then
    // reopened before the query.
    test::RawDb(path).exec("INSERT INTO events VALUES('000001','00000001','10.01.2013','x');");
    db = Database::open(path, Database::Access::ReadOnly).db;
    const EventQueryResult r =
        queryEvents(test::TestContext(db.get()), {{}, d("10.01.2013"), d("10.01.2013")});
    // The fixture's six events of 10.01.2013 are placed; the seventh, with time 'x', is only
    // counted.
    EXPECT_EQ(r.unreadable, 1);
    EXPECT_EQ(r.table.events(), 6);
}

// Two ERDs of one description, or two marks of one location, share a row and its cells:
// the times of a cell are in chronological order whatever ERD or mark they come from, and
// no label appears twice under one ERD on one day.
TEST(EventQueryOrder, TimesOfACellAreChronologicalWhenLabelsAreShared) {
    // ERDs 0000A1 and 0000B2 are both "Охрана"; marks 00000001, 00000002 and 00000004 are
    // "Вход", 00000003 is "Склад"; ERDs 0000C3 and 0000D4 and mark 00000009 are in no
    // register.
    // (Windows-1251 texts.)
    const char* guard = "\xCE\xF5\xF0\xE0\xED\xE0";
    const char* entry = "\xC2\xF5\xEE\xE4";
    const char* store = "\xD1\xEA\xEB\xE0\xE4";
    struct Case {
        const char* name;
        std::vector<test::FixtureEvent> events;
        std::vector<QStringList> byNumber, byLocation; // rows after the date row
    };
    // In "marks of one location apart in number order" mark 00000003 sorts between 00000001 and
    // 00000004, so by number the two entry marks stay on separate rows, while by location they
    // merge into one row with both times.
    const Case cases[] = {
        {"two ERDs, one description, one mark",
         {{"0000A1", "00000001", "10.01.2013", "12:40"},
          {"0000B2", "00000001", "10.01.2013", "12:10"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:40"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:40"}}},
        {"one ERD, two marks of one location",
         {{"0000A1", "00000001", "10.01.2013", "12:40"},
          {"0000A1", "00000002", "10.01.2013", "12:10"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:40"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:40"}}},
        {"both shared, four times",
         {{"0000A1", "00000001", "10.01.2013", "12:40"},
          {"0000B2", "00000002", "10.01.2013", "12:10"},
          {"0000A1", "00000002", "10.01.2013", "12:30"},
          {"0000B2", "00000001", "10.01.2013", "12:20"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:20\n12:30\n12:40"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:20\n12:30\n12:40"}}},
        {"one description, marks interleaved",
         {{"0000A1", "00000001", "10.01.2013", "12:40"},
          {"0000B2", "00000003", "10.01.2013", "12:10"},
          {"0000B2", "00000001", "10.01.2013", "12:20"},
          {"0000A1", "00000003", "10.01.2013", "12:30"},
          {"0000A1", "00000001", "10.01.2013", "13:05"}},
         {{u("Охрана"), u("Вход"), "12:20\n12:40", "13:05"}, {"", u("Склад"), "12:10\n12:30"}},
         {{u("Охрана"), u("Вход"), "12:20\n12:40", "13:05"}, {"", u("Склад"), "12:10\n12:30"}}},
        {"marks of one location apart in number order",
         {{"0000A1", "00000001", "10.01.2013", "12:40"},
          {"0000A1", "00000003", "10.01.2013", "12:30"},
          {"0000A1", "00000004", "10.01.2013", "12:10"}},
         {{u("Охрана"), u("Вход"), "12:40"}, {"", u("Склад"), "12:30"}, {"", u("Вход"), "12:10"}},
         {{u("Охрана"), u("Вход"), "12:10\n12:40"}, {"", u("Склад"), "12:30"}}},
        {"ERDs without a description stay apart",
         {{"0000D4", "00000009", "10.01.2013", "12:10"},
          {"0000C3", "00000009", "10.01.2013", "12:40"},
          {"0000C3", "00000009", "10.01.2013", "12:05"}},
         {{"0000C3", "00000009", "12:05\n12:40"}, {"0000D4", "00000009", "12:10"}},
         {{"0000C3", "00000009", "12:05\n12:40"}, {"0000D4", "00000009", "12:10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file("kordan.dbs");
        test::makeStore(
            path,
            {{"00000001", entry}, {"00000002", entry}, {"00000003", store}, {"00000004", entry}},
            {{"0000A1", guard}, {"0000B2", guard}}, c.events);
        auto db = Database::open(path, Database::Access::ReadOnly).db;
        ASSERT_TRUE(db);
        for (MarkOrder order : {MarkOrder::Number, MarkOrder::Location}) {
            const EventQueryResult r = queryEvents(test::TestContext(db.get()),
                                                   {{}, d("10.01.2013"), d("10.01.2013"), order});
            std::vector<QStringList> rows;
            // Rows 0 and 1 are the header and the one date row, so only the ERD and mark rows are
            // compared.
            for (int row = 2; row < r.table.rowCount(); ++row) {
                QStringList texts{r.table.cell(row, 0).text, r.table.cell(row, 1).text};
                for (int col = EventTable::FirstHourColumn; col < EventTable::Columns; ++col)
                    if (!r.table.cell(row, col).text.isEmpty())
                        texts << r.table.cell(row, col).text;
                rows.push_back(texts);
            }
            EXPECT_EQ(rows, order == MarkOrder::Number ? c.byNumber : c.byLocation)
                << (order == MarkOrder::Number ? "by number" : "by location");
        }
    }
}

// Times that come in out of order are placed in order; equal times keep their order.
TEST(EventTable, TimesOfACellInChronologicalOrder) {
    const struct {
        std::vector<const char*> in;
        const char* cell;
    } cases[] = {
        {{"12:40", "12:10"}, "12:10\n12:40"},
        {{"12:40", "12:10", "12:59", "12:00", "12:30"}, "12:00\n12:10\n12:30\n12:40\n12:59"},
        {{"12:10", "12:10", "12:05"}, "12:05\n12:10\n12:10"},
        {{"12:30:15", "12:30:05", "12:30"}, "12:30\n12:30:05\n12:30:15"},
        {{"9:40", "09:10"}, "09:10\n9:40"},
    };
    for (const auto& c : cases) {
        EventTable t;
        for (const char* time : c.in)
            ASSERT_TRUE(t.add("A", "M", "01.01.2013", u(time)));
        // All times of a case share one hour, so the first one locates the cell.
        const int hour = hourOf(u(c.in.front()));
        EXPECT_EQ(t.cell(2, EventTable::FirstHourColumn + hour).text, u(c.cell)) << c.cell;
        // Each time takes its own line, so the line count equals the number of times added.
        EXPECT_EQ(t.row(2).lines, int(c.in.size()));
    }
}

// The store has an events table and nothing else, so the query statement cannot be prepared; the
// error text names erd.
TEST(EventQueryFailure, StatementThatCannotBePreparedGivesTheEmptyTable) {
    TempDir dir;
    test::RawDb(dir.file("kordan.dbs"))
        .exec("CREATE TABLE events(event_erd, event_mark, event_date, event_time);");
    auto db = Database::open(dir.file("kordan.dbs"), Database::Access::ReadOnly).db;
    Progress1 progress;
    const EventQueryResult r = queryEvents(test::TestContext(db.get(), {}, &progress),
                                           {{}, QDate(2013, 1, 1), QDate(2013, 1, 2)});
    EXPECT_FALSE(r.prepared);
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.error.contains("erd")) << r.error.toStdString();
    // Nothing is reported as progress and the table keeps its header and empty row.
    EXPECT_EQ(progress.advanced, 0);
    EXPECT_EQ(r.table.rowCount(), 2);
}

} // namespace
} // namespace kordan::store
