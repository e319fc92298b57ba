#include "central/CentralSend.h"

#include "central/Outbox.h"
#include "central/PgConnection.h"

namespace kordan::central {

namespace {

// Session tables: private to the connection, emptied by every COMMIT, never logged.
const char* const SessionTables[] = {
    "CREATE TEMP TABLE IF NOT EXISTS incoming_events (erd text, mark text, event_date date, "
    "event_time time(0)) ON COMMIT DELETE ROWS",
    "CREATE TEMP TABLE IF NOT EXISTS incoming_registers (kind integer, number text, text text) "
    "ON COMMIT DELETE ROWS",
};

constexpr const char* StoreEvents =
    "INSERT INTO kordan.events (site, erd, mark, event_date, event_time) "
    "SELECT $1, erd, mark, event_date, event_time FROM incoming_events "
    "ON CONFLICT DO NOTHING";
constexpr const char* StoreMarks =
    "INSERT INTO kordan.marks AS m (site, num_mark, location) "
    "SELECT $1, number, text FROM incoming_registers WHERE kind = 0 "
    "ON CONFLICT (site, num_mark) DO UPDATE SET location = EXCLUDED.location, changed = now() "
    "WHERE m.location IS DISTINCT FROM EXCLUDED.location";
constexpr const char* StoreErd =
    "INSERT INTO kordan.erd AS e (site, num_erd, holder) "
    "SELECT $1, number, text FROM incoming_registers WHERE kind = 1 "
    "ON CONFLICT (site, num_erd) DO UPDATE SET holder = EXCLUDED.holder, changed = now() "
    "WHERE e.holder IS DISTINCT FROM EXCLUDED.holder";
constexpr const char* StoreSite = "INSERT INTO kordan.sites AS s (site) VALUES ($1) "
                                  "ON CONFLICT (site) DO UPDATE SET last_received = now()";

} // namespace

SendResult sendPayload(PgConnection& pg, const SendPayload& payload) {
    SendResult result;
    const std::vector<QByteArray> site{payload.site.toUtf8()};
    bool ok = true;
    for (const char* sql : SessionTables)
        ok = ok && pg.exec(sql);
    ok = ok && pg.exec("BEGIN");
    if (ok && payload.eventCount > 0)
        ok = pg.copyIn("COPY incoming_events FROM STDIN", payload.events) &&
             pg.exec(StoreEvents, site);
    if (ok && payload.registerCount > 0)
        ok = pg.copyIn("COPY incoming_registers FROM STDIN", payload.registers) &&
             pg.exec(StoreMarks, site) && pg.exec(StoreErd, site);
    ok = ok && pg.exec(StoreSite, site) && pg.commit();
    if (!ok) {
        result.error = pg.error();
        if (!pg.broken())
            pg.exec("ROLLBACK");
        return result;
    }
    result.committed = true;
    return result;
}

} // namespace kordan::central
