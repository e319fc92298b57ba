#pragma once

// Facts about the open store and deleting its events.
#include "store/StoreResult.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace kordan::store {

class Database;

// "1,00 КБ (1 025 байт)": the size in the largest unit it exceeds (two decimals, grouped
// thousands), then the bytes grouped; up to 1 024 bytes the plain number, "800(800 байт)".
// The interface is Russian whatever the machine's locale, and so are its numbers.
QString sizeText(qint64 bytes, const QLocale& locale = QLocale(QLocale::Russian, QLocale::Russia));

// The first (last when !last) event date "dd.mm.yyyy", empty when there are no events;
// nothing when the query fails or gives no row.
std::optional<QString> eventDate(Database& db, bool last);

// Deletes all events, or those from first to last (both days included), in one transaction.
StoreResult deleteEvents(Database& db, std::optional<std::pair<QDate, QDate>> range);

} // namespace kordan::store
