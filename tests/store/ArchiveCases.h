#pragma once

// What the archive tests share: rows as raw bytes and the moment of their unloads.
#include <QByteArray>
#include <QDateTime>
#include <vector>

namespace kordan::store {

using Rows = std::vector<std::vector<QByteArray>>;

inline const char* const AllEvents = "SELECT * FROM events ORDER BY 1,2,3,4";
// 05.02.2013 12:00: archives named "0097761600-...".
inline const QDateTime Moment(QDate(2013, 2, 5), QTime(12, 0));

} // namespace kordan::store
