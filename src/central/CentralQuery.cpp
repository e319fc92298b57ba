/*
 * Reads the central PostgreSQL store for the head office view: the list of sites, a site's
 * register of marks or ERDs, and events for a date range, optionally narrowed to one site and one
 * ERD. Every query goes through PgConnection with text parameters, and an empty filter is sent as
 * a null QByteArray so that the query's IS NULL test drops the filter. Events are ordered to match
 * the local store and fed into the same table type that local queries fill, with holder and
 * location texts standing in for numbers where they are known.
 */
#include "central/CentralQuery.h"

#include "central/CentralTexts.h"
#include "central/PgConnection.h"

namespace kordan::central {

namespace {

// The local store compares texts as their Windows-1251 bytes with a missing description
// first; ordering by the same bytes here gives the same rows in the same order. The site
// only parts ERDs of the same number and description at different sites.
#define KORDAN_CENTRAL_EVENTS                                                                      \
    "SELECT e.erd, r.holder, e.mark, m.location, to_char(e.event_date, 'DD.MM.YYYY'), "            \
    "to_char(e.event_time, 'HH24:MI') "                                                            \
    "FROM kordan.events e "                                                                        \
    "LEFT JOIN kordan.erd r ON r.site = e.site AND r.num_erd = e.erd "                             \
    "LEFT JOIN kordan.marks m ON m.site = e.site AND m.num_mark = e.mark "                         \
    "WHERE e.event_date >= $1::date AND e.event_date <= $2::date "                                 \
    "AND ($3::text IS NULL OR e.site = $3) AND ($4::text IS NULL OR e.erd = $4) "                  \
    "ORDER BY e.event_date, convert_to(r.holder, 'WIN1251') NULLS FIRST, "                         \
    "convert_to(e.erd, 'WIN1251'), e.site, "

// Index 0 orders each date's rows by mark number; index 1 orders them by location first.
// queryCentralEvents picks the index with the bool query.order == Location, which converts to 0 or
// 1.
const char* const Statements[2] = {
    KORDAN_CENTRAL_EVENTS "convert_to(e.mark, 'WIN1251'), e.event_time",
    KORDAN_CENTRAL_EVENTS "convert_to(m.location, 'WIN1251') NULLS FIRST, "
                          "convert_to(e.mark, 'WIN1251'), e.event_time",
};

QByteArray orNull(const QString& text) {
    // An empty filter becomes a null QByteArray, the form in which the $n::text IS NULL tests see
    // no filter; any other text is sent as UTF-8.
    return text.isEmpty() ? QByteArray() : text.toUtf8();
}

void setError(QString* error, const PgConnection& pg) {
    // error may be null when the caller does not want the reason. Otherwise it gets the
    // query-failed prefix followed by the server's message.
    if (error)
        *error = QString::fromUtf8(texts::QueryFailed) + pg.error();
}

} // namespace

bool setReadOnly(PgConnection& pg) {
    return pg.exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
}

QStringList centralSites(PgConnection& pg, QString* error) {
    QStringList sites;
    PgResult r = pg.query("SELECT site FROM kordan.sites ORDER BY site");
    // On failure the list comes back empty, so only error tells a failure apart from having no
    // sites.
    if (!PgConnection::succeeded(r)) {
        setError(error, pg);
        return sites;
    }
    for (int i = 0; i < rowsOf(r); ++i)
        sites << textOf(r, i, 0);
    return sites;
}

std::vector<store::RegisterEntry> centralRegister(PgConnection& pg, store::RegisterKind kind,
                                                  const QString& site, QString* error) {
    // Both registers have the same column shape (number, text), so one loop fills RegisterEntry
    // from either. Rows with the same number at several sites come out next to each other, ordered
    // by site.
    const char* sql = kind == store::RegisterKind::Marks
                          ? "SELECT num_mark, location FROM kordan.marks "
                            "WHERE $1::text IS NULL OR site = $1 ORDER BY num_mark, site"
                          : "SELECT num_erd, holder FROM kordan.erd "
                            "WHERE $1::text IS NULL OR site = $1 ORDER BY num_erd, site";
    std::vector<store::RegisterEntry> rows;
    PgResult r = pg.query(sql, {orNull(site)});
    if (!PgConnection::succeeded(r)) {
        setError(error, pg);
        return rows;
    }
    for (int i = 0; i < rowsOf(r); ++i)
        rows.push_back({textOf(r, i, 0), textOf(r, i, 1)});
    return rows;
}

store::EventQueryResult queryCentralEvents(PgConnection& pg, const store::EventQuery& query,
                                           const QString& site) {
    store::EventQueryResult result;
    // The dates go as ISO text (yyyy-MM-dd) to meet the $1::date and $2::date casts, and the range
    // includes both ends.
    const std::vector<QByteArray> params{query.first.toString(Qt::ISODate).toUtf8(),
                                         query.last.toString(Qt::ISODate).toUtf8(), orNull(site),
                                         orNull(query.erd)};
    PgResult r = pg.query(Statements[query.order == store::MarkOrder::Location], params);
    if (!PgConnection::succeeded(r)) {
        result.error = QString::fromUtf8(texts::QueryFailed) + pg.error();
        return result;
    }
    // prepared records that the query ran, even if it returned no rows.
    result.prepared = true;
    for (int i = 0; i < rowsOf(r); ++i) {
        // Column 1 holds the holder and column 0 the ERD number. Where the holder text is empty
        // the number is shown instead, and the mark works the same way with its location in column
        // 3 and its number in column 2.
        QString erd = textOf(r, i, 1);
        if (erd.isEmpty())
            erd = textOf(r, i, 0);
        QString mark = textOf(r, i, 3);
        if (mark.isEmpty())
            mark = textOf(r, i, 2);
        // A row the table refuses is counted in unreadable instead of failing the whole query.
        if (!result.table.add(erd, mark, textOf(r, i, 4), textOf(r, i, 5)))
            ++result.unreadable;
    }
    return result;
}

} // namespace kordan::central
