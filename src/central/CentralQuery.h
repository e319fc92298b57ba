#pragma once

// The head office view: the central store read the way another installation's store is
// read, for one site or for all of them. Read only.
#include "store/EventQuery.h"
#include "store/Register.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kordan::central {

class PgConnection;

// Makes every later transaction of the session read-only.
bool setReadOnly(PgConnection& pg);

// The sites that have sent anything, sorted.
QStringList centralSites(PgConnection& pg, QString* error = nullptr);

// A site's register (every site's when site is empty), sorted by number.
std::vector<store::RegisterEntry> centralRegister(PgConnection& pg, store::RegisterKind kind,
                                                  const QString& site, QString* error = nullptr);

// The event query on the central store, its rows in the order the local query gives, and
// its table built the same way. site empty: every site.
store::EventQueryResult queryCentralEvents(PgConnection& pg, const store::EventQuery& query,
                                           const QString& site);

} // namespace kordan::central
