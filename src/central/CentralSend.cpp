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

constexpr const char* UniqueViolation = "23505";

// The rows with the site in front, as COPY into the events table itself takes them.
QByteArray withSite(const QString& site, const QByteArray& events) {
    const QByteArray name = site.toUtf8();
    QByteArray prefix;
    appendCopyField(prefix, name.constData(), name.size());
    prefix += '\t';
    QByteArray out;
    out.reserve(events.size() + (prefix.size() + 1) * (events.count('\n') + 1));
    for (qsizetype at = 0; at < events.size();) {
        qsizetype end = events.indexOf('\n', at);
        end = end < 0 ? events.size() : end + 1;
        out += prefix;
        out.append(events.constData() + at, end - at);
        at = end;
    }
    return out;
}

// New events usually meet no row of theirs on the server: one COPY straight into the table,
// as fast as COPY gets. Where some were there already (sent again after a failure) the COPY
// is undone and the rows go through a session table and INSERT ... ON CONFLICT DO NOTHING.
bool storeEvents(PgConnection& pg, const SendPayload& payload,
                 const std::vector<QByteArray>& site) {
    if (!pg.exec("SAVEPOINT direct"))
        return false;
    if (pg.copyIn("COPY kordan.events (site, erd, mark, event_date, event_time) FROM STDIN",
                  withSite(payload.site, payload.events)))
        return pg.exec("RELEASE SAVEPOINT direct");
    if (pg.sqlState() != UniqueViolation || !pg.exec("ROLLBACK TO SAVEPOINT direct"))
        return false;
    return pg.copyIn("COPY incoming_events FROM STDIN", payload.events) &&
           pg.exec(StoreEvents, site);
}

} // namespace

SendResult sendPayload(PgConnection& pg, const SendPayload& payload) {
    SendResult result;
    const std::vector<QByteArray> site{payload.site.toUtf8()};
    bool ok = true;
    for (const char* sql : SessionTables)
        ok = ok && pg.exec(sql);
    ok = ok && pg.exec("BEGIN");
    if (ok && payload.eventCount > 0)
        ok = storeEvents(pg, payload, site);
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
