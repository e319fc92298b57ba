#include "store/EventQuery.h"

#include "app/Progress.h"
#include "store/Database.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreOpen.h"

#include <sqlite3.h>

namespace kordan::store {

namespace {

// ?1 and ?2 are the first and last day "yyyy-mm-dd", ?3 the ERD number. The order column
// is one of two names fixed here. The table groups rows by the labels it shows: the ERD's
// description, or its number when it has none, and the mark's location or number. So the
// ties of an empty description are broken by the ERD number, and of an empty location by the
// mark number, which keeps the events of one unnamed ERD, and of one unnamed mark, together;
// two ERDs that share a description, or two marks that share a location, are one label and
// their events are ordered by time together.
#define KORDAN_EVENTS_SELECT                                                                       \
    "SELECT event_erd, holder, event_mark, location, event_date, event_time FROM (events LEFT "    \
    "JOIN erd ON events.event_erd=erd.num_erd) LEFT JOIN marks ON event_mark=marks.num_mark "      \
    "WHERE "
#define KORDAN_EVENTS_DAYS                                                                         \
    KORDAN_EVENT_DATE_KEY ">=julianday(?1) AND " KORDAN_EVENT_DATE_KEY "<=julianday(?2)"
#define KORDAN_EVENTS_ORDER                                                                        \
    " ORDER BY " KORDAN_EVENT_DATE_KEY                                                             \
    ", holder, CASE WHEN coalesce(holder,'')='' THEN event_erd END, "
#define KORDAN_BY_NUMBER "event_mark, event_time;"
#define KORDAN_BY_LOCATION                                                                         \
    "location, CASE WHEN coalesce(location,'')='' THEN event_mark END, event_time;"

const char* const Statements[2][2] = {
    // every ERD
    {KORDAN_EVENTS_SELECT KORDAN_EVENTS_DAYS KORDAN_EVENTS_ORDER KORDAN_BY_NUMBER,
     KORDAN_EVENTS_SELECT KORDAN_EVENTS_DAYS KORDAN_EVENTS_ORDER KORDAN_BY_LOCATION},
    // one ERD
    {KORDAN_EVENTS_SELECT
     "event_erd=?3 AND " KORDAN_EVENTS_DAYS KORDAN_EVENTS_ORDER KORDAN_BY_NUMBER,
     KORDAN_EVENTS_SELECT
     "event_erd=?3 AND " KORDAN_EVENTS_DAYS KORDAN_EVENTS_ORDER KORDAN_BY_LOCATION},
};

QString isoDay(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const char* eventQueryStatement(bool oneErd, MarkOrder order) {
    return Statements[oneErd][order == MarkOrder::Location];
}

std::pair<QDate, QDate> queryDays(bool lastThreeDays, const QDate& today, const QDate& from,
                                  const QDate& to) {
    if (lastThreeDays)
        return {today.addDays(-2), today};
    return {from, to < from ? from : to};
}

QString erdNumberFor(const Register& erd, const QString& chosen) {
    for (int i = 0; i < erd.size(); ++i)
        if (erd.at(i).text.compare(chosen, Qt::CaseInsensitive) == 0)
            return erd.at(i).number;
    return chosen;
}

EventQueryResult queryEvents(OperationContext& c, const EventQuery& query) {
    Database& db = *c.store.db;
    EventQueryResult result;
    const bool oneErd = !query.erd.isEmpty();
    Statement st(db, eventQueryStatement(oneErd, query.order));
    if (!st.prepared()) {
        result.code = st.prepareResult();
        result.error = db.errorText();
        return result;
    }
    result.prepared = true;
    st.bind(1, isoDay(query.first));
    st.bind(2, isoDay(query.last));
    // A number that has no Windows-1251 form stays unbound (NULL) and matches no event.
    if (oneErd)
        st.bind(3, query.erd);
    c.progress.advance();

    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        QString erd = st.text(1);
        if (erd.isEmpty())
            erd = st.text(0);
        QString mark = st.text(3);
        if (mark.isEmpty())
            mark = st.text(2);
        if (!result.table.add(erd, mark, st.text(4), st.text(5)))
            ++result.unreadable;
    }
    if (rc != SQLITE_DONE) {
        result.stepFailed = true;
        result.code = rc;
        result.error = db.errorText();
    }
    return result;
}

} // namespace kordan::store
