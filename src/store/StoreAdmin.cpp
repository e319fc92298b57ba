/*
 * Formats the store's size and reads the first or last event date. Also deletes all events or a
 * range of days. Events hold dates as "dd.mm.yyyy", so every query here goes through
 * KORDAN_EVENT_DATE_KEY, which turns them into day numbers. MIN, MAX and range comparisons then
 * work in calendar order, not text order.
 */
#include "store/StoreAdmin.h"

#include "store/Database.h"
#include "store/StoreOpen.h"
#include "store/StoreTexts.h"

#include <sqlite3.h>

namespace kordan::store {

QString sizeText(qint64 bytes, const QLocale& userLocale) {
    QLocale locale = userLocale;
    // Clearing OmitGroupSeparator forces grouped thousands even when the given locale omits them.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    struct Unit {
        qint64 size;
        const char* name;
    };
    static const Unit Units[] = {{qint64(1) << 30, texts::Gigabytes},
                                 {qint64(1) << 20, texts::Megabytes},
                                 {qint64(1) << 10, texts::Kilobytes}};
    QString unitPart = QString::number(bytes);
    for (const Unit& u : Units) {
        // Units are tried from the largest, and the first one strictly exceeded wins. 1024 bytes
        // stays a plain number; 1025 gives 1025/1024 = 1.00 in kilobytes.
        if (bytes > u.size) {
            unitPart =
                locale.toString(double(bytes) / double(u.size), 'f', 2) + QString::fromUtf8(u.name);
            break;
        }
    }
    return unitPart + u'(' + locale.toString(bytes) + QString::fromUtf8(texts::Bytes);
}

std::optional<QString> eventDate(Database& db, bool last) {
    // An aggregate without GROUP BY always yields one row, with NULL when events is empty.
    Statement st(db, last ? "SELECT strftime('%d.%m.%Y', MAX(" KORDAN_EVENT_DATE_KEY
                            ")) As DateMax FROM events;"
                          : "SELECT strftime('%d.%m.%Y', MIN(" KORDAN_EVENT_DATE_KEY
                            ")) As DateMin FROM events;");
    if (!st.prepared() || st.step() != SQLITE_ROW)
        return std::nullopt;
    return st.text(0);
}

StoreResult deleteEvents(Database& db, std::optional<std::pair<QDate, QDate>> range) {
    Transaction t(db);
    if (!t.begun())
        return {StoreResult::Verdict::Failed, t.beginResult(), db.errorText()};
    int rc = SQLITE_OK;
    if (!range) {
        rc = db.exec("DELETE FROM events");
    } else {
        Statement st(db, "DELETE FROM events WHERE " KORDAN_EVENT_DATE_KEY
                         ">=julianday(?1) AND " KORDAN_EVENT_DATE_KEY "<=julianday(?2);");
        rc = st.prepareResult();
        if (st.prepared()) {
            st.bind(1, range->first.toString(QStringLiteral("yyyy-MM-dd")));
            st.bind(2, range->second.toString(QStringLiteral("yyyy-MM-dd")));
            rc = st.step();
            // DONE becomes OK, so one check below covers both prepare and step failures.
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
    }
    if (rc != SQLITE_OK)
        return {StoreResult::Verdict::Failed, rc, db.errorText()};
    rc = t.commit();
    if (rc != SQLITE_OK)
        return {StoreResult::Verdict::Failed, rc, db.errorText()};
    return {};
}

} // namespace kordan::store
