// The central tables: made once in an empty database with real date and time types, and
// left alone when they are not this program's or belong to a newer one.
#include "central/CentralSchema.h"

#include "CentralFixture.h"

namespace {

using namespace kordan;
using namespace kordan::central;

// The fixture gives each test a fresh, empty database.
class CentralSchemaTest : public test::CentralTest {};

// The first call creates the tables and reports the current version. A second call on the same
// database finds them, reports ready and creates nothing.
TEST_F(CentralSchemaTest, IsCreatedOnceWithDateAndTimeTypesAndASiteOnEveryTable) {
    auto pg = connect();
    SchemaCheck first = prepareSchema(*pg);
    ASSERT_TRUE(first.ready()) << first.error.toStdString();
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.version, SchemaVersion);
    SchemaCheck again = prepareSchema(*pg);
    EXPECT_TRUE(again.ready());
    EXPECT_FALSE(again.created);

    // The rows are sorted by column name, so psql prints event_date's type first and the two lines
    // are joined by a newline.
    EXPECT_EQ(sql("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                  "'kordan' AND table_name = 'events' AND column_name IN ('event_date', "
                  "'event_time') ORDER BY column_name"),
              "date\ntime without time zone");
    // Lists each kordan table other than schema_version that lacks a site column; an empty result
    // means every such table has one.
    EXPECT_EQ(sql("SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                  "information_schema.tables t WHERE table_schema = 'kordan' AND table_name "
                  "<> 'schema_version' AND NOT EXISTS (SELECT 1 FROM information_schema.columns "
                  "c WHERE c.table_schema = 'kordan' AND c.table_name = t.table_name AND "
                  "c.column_name = 'site')"),
              "");
    EXPECT_EQ(sql("SELECT version FROM kordan.schema_version"), "1");
}

// One refused state: the SQL that produces it and the outcome both checks must report.
struct RefusedCase {
    const char* name;
    const char* setup; // SQL run after (or instead of) this program's tables
    bool ours;         // this program made the tables first
    SchemaCheck::Outcome outcome;
};

class CentralSchemaRefusedTest : public test::CentralTest,
                                 public ::testing::WithParamInterface<RefusedCase> {};

// The column dump taken before and after shows a refused schema is left unchanged. prepareSchema
// and checkSchema must agree, and the message must not be empty.
TEST_P(CentralSchemaRefusedTest, IsRefusedWithAMessageAndNotChanged) {
    auto pg = connect();
    if (GetParam().ours) {
        ASSERT_TRUE(prepareSchema(*pg).ready());
    }
    sql(GetParam().setup);
    const auto dump = [&] {
        return sql("SELECT string_agg(table_name || '.' || column_name || ':' || data_type, ',' "
                   "ORDER BY table_name, column_name) FROM information_schema.columns WHERE "
                   "table_schema = 'kordan'");
    };
    const QString before = dump();
    const SchemaCheck c = prepareSchema(*pg);
    EXPECT_EQ(c.outcome, GetParam().outcome);
    EXPECT_FALSE(c.error.isEmpty());
    EXPECT_FALSE(c.created);
    EXPECT_EQ(checkSchema(*pg).outcome, GetParam().outcome);
    EXPECT_EQ(dump(), before);
    // A newer schema's message names the version found, and the version row stays 99.
    if (c.outcome == SchemaCheck::Outcome::Newer) {
        EXPECT_TRUE(c.error.contains("99")) << c.error.toStdString();
        EXPECT_EQ(sql("SELECT version FROM kordan.schema_version"), "99");
    }
}

// "newer" raises the version of this program's tables and adds a column. "foreign" makes a
// kordan.events table this program never created.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentralSchemaRefusedTest,
    ::testing::Values(RefusedCase{"newer",
                                  "UPDATE kordan.schema_version SET version = 99; "
                                  "ALTER TABLE kordan.events ADD COLUMN route integer",
                                  true, SchemaCheck::Outcome::Newer},
                      RefusedCase{"foreign",
                                  "CREATE SCHEMA kordan; CREATE TABLE kordan.events (x integer)",
                                  false, SchemaCheck::Outcome::Foreign}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
