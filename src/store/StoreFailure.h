#pragma once

// Why the store refused a statement, in words a user can act on.
#include <QString>

namespace kordan::store {

// The cause of a failure: what the library's result code means for the user, followed by the
// library's own error text in brackets ("хранилище данных занято другой программой (database
// is locked)"); a failure of one statement alone (a constraint, a trigger) gives the
// library's text only.
QString failureCause(int code, const QString& libraryText);

// Another connection holds the store locked.
bool isBusy(int code);

// A failure of the store as a whole (locked, full, not writable, unreadable, damaged): the
// statements after it would fail the same way.
bool isStoreWide(int code);

} // namespace kordan::store
