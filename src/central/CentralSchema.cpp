/*
 * Checks the central store's tables in the PostgreSQL schema kordan and, when asked, creates them.
 * inspect reads the catalogue and tells whether the schema is missing, ours, newer or foreign. It
 * decides this from whether the schema exists, whether its schema_version table exists, and the
 * highest version recorded there. prepareSchema creates only when inspect reports Absent. It does
 * so in one transaction under an advisory lock and inspects again once it holds the lock, so
 * installations racing on an empty database create the tables once. Every failure rolls back and
 * returns Failed with the server's text in error.
 */
#include "central/CentralSchema.h"

#include "central/CentralTexts.h"
#include "central/PgConnection.h"

#include <QByteArray>

namespace kordan::central {

namespace {

// Dates as date and times as time; every table says which site a row comes from, and the
// keys make sending a row twice store it once. Rounds' routes will join as version 2.
const char* const CreateStatements[] = {
    "CREATE SCHEMA kordan",
    "CREATE TABLE kordan.schema_version (version integer NOT NULL)",
    "CREATE TABLE kordan.sites ("
    " site text PRIMARY KEY,"
    " last_received timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE kordan.events ("
    " site text NOT NULL,"
    " erd text NOT NULL,"
    " mark text NOT NULL,"
    " event_date date NOT NULL,"
    " event_time time(0) NOT NULL,"
    " received timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (site, erd, mark, event_date, event_time))",
    "CREATE INDEX events_by_date ON kordan.events (event_date)",
    "CREATE TABLE kordan.marks ("
    " site text NOT NULL,"
    " num_mark text NOT NULL,"
    " location text,"
    " changed timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (site, num_mark))",
    "CREATE TABLE kordan.erd ("
    " site text NOT NULL,"
    " num_erd text NOT NULL,"
    " holder text,"
    " changed timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (site, num_erd))",
};

// Any fixed number: the key of the advisory lock that serialises creating the tables.
constexpr const char* LockSchema = "SELECT pg_advisory_xact_lock(7150124)";

// Puts the user-facing schema failure text in front of the server's message; version stays 0 and
// created stays false.
SchemaCheck failed(const QString& error) {
    SchemaCheck c;
    c.outcome = SchemaCheck::Outcome::Failed;
    c.error = QString::fromUtf8(texts::SchemaFailed) + error;
    return c;
}

// Looks at what the database holds.
SchemaCheck inspect(PgConnection& pg) {
    // Both checks come back in one row as PostgreSQL booleans, which arrive as the text "t" or
    // "f". Anything but exactly one row means the query failed.
    PgResult r = pg.query("SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = 'kordan'),"
                          " to_regclass('kordan.schema_version') IS NOT NULL");
    if (rowsOf(r) != 1)
        return failed(pg.error());
    SchemaCheck c;
    // No kordan schema at all means nothing of ours and nothing foreign, so only this outcome
    // allows creating.
    if (textOf(r, 0, 0) != "t") {
        c.outcome = SchemaCheck::Outcome::Absent;
        return c;
    }
    // A kordan schema that has no schema_version table is treated as made by something else.
    if (textOf(r, 0, 1) != "t") {
        c.outcome = SchemaCheck::Outcome::Foreign;
        c.error = QString::fromUtf8(texts::SchemaForeign);
        return c;
    }
    PgResult v = pg.query("SELECT max(version) FROM kordan.schema_version");
    if (rowsOf(v) != 1)
        return failed(pg.error());
    // Text that is not a number converts to 0, and the < 1 check below then refuses it as foreign.
    c.version = textOf(v, 0, 0).toInt();
    // E.g. finding version 2 while SchemaVersion is 1 gives Newer, with both numbers in the
    // message, and nothing is touched.
    if (c.version > SchemaVersion) {
        c.outcome = SchemaCheck::Outcome::Newer;
        c.error = QString::fromUtf8(texts::SchemaNewer).arg(c.version).arg(SchemaVersion);
        return c;
    }
    if (c.version < 1) {
        c.outcome = SchemaCheck::Outcome::Foreign;
        c.error = QString::fromUtf8(texts::SchemaForeign);
        return c;
    }
    c.outcome = SchemaCheck::Outcome::Ready;
    return c;
}

} // namespace

SchemaCheck checkSchema(PgConnection& pg) {
    // Never creates anything, so Absent is passed back as it is.
    return inspect(pg);
}

SchemaCheck prepareSchema(PgConnection& pg) {
    SchemaCheck c = inspect(pg);
    if (c.outcome != SchemaCheck::Outcome::Absent)
        return c;
    // pg_advisory_xact_lock is held until the transaction ends, so COMMIT or ROLLBACK releases it.
    // A second installation blocks here until the first one finishes.
    if (!pg.exec("BEGIN") || !pg.exec(LockSchema)) {
        const QString error = pg.error();
        pg.exec("ROLLBACK");
        return failed(error);
    }
    // Another installation may have made the tables while this one waited for the lock.
    c = inspect(pg);
    // Rolls back to release the lock and returns whatever the other installation left behind.
    if (c.outcome != SchemaCheck::Outcome::Absent) {
        pg.exec("ROLLBACK");
        return c;
    }
    // The statements run in array order because every table lives in the schema that the first
    // statement creates. Any failure undoes all of them.
    for (const char* sql : CreateStatements)
        if (!pg.exec(sql)) {
            const QString error = pg.error();
            pg.exec("ROLLBACK");
            return failed(error);
        }
    // The version row goes in the same transaction, so the tables and their version appear
    // together or not at all.
    const QByteArray version = QByteArray::number(SchemaVersion);
    if (!pg.exec("INSERT INTO kordan.schema_version (version) VALUES ($1::integer)", {version}) ||
        !pg.commit()) {
        const QString error = pg.error();
        pg.exec("ROLLBACK");
        return failed(error);
    }
    c.outcome = SchemaCheck::Outcome::Ready;
    // created tells the caller that this call made the tables instead of finding them.
    c.created = true;
    c.version = SchemaVersion;
    return c;
}

} // namespace kordan::central
