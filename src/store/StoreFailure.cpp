/*
 * Turns SQLite result codes into sentences a user can act on. meaning() keys on the primary code
 * only. failureCause, isBusy and isStoreWide all mask with 0xFF first, so extended codes such as
 * SQLITE_IOERR_READ fall under their primary code.
 */
#include "store/StoreFailure.h"

#include "store/StoreTexts.h"

#include <sqlite3.h>

namespace kordan::store {

namespace {

const char* meaning(int primary) {
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return texts::CauseBusy;
    case SQLITE_FULL:
        return texts::CauseFull;
    case SQLITE_READONLY:
        return texts::CauseReadOnly;
    case SQLITE_CANTOPEN:
        return texts::CauseCannotOpen;
    case SQLITE_IOERR:
        return texts::CauseInputOutput;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return texts::CauseDamaged;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return texts::CauseNoAccess;
    // Other codes (a constraint, a trigger) get no sentence: failureCause returns the library text
    // alone, and isStoreWide is false.
    default:
        return nullptr;
    }
}

} // namespace

QString failureCause(int code, const QString& libraryText) {
    const char* words = meaning(code & 0xFF);
    if (!words)
        return libraryText;
    const QString said = QString::fromUtf8(words);
    // With no library text, the sentence stands alone without brackets.
    return libraryText.isEmpty() ? said : said + QStringLiteral(" (") + libraryText + u')';
}

bool isBusy(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isStoreWide(int code) {
    return meaning(code & 0xFF) != nullptr;
}

} // namespace kordan::store
