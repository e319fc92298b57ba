/*
 * Opens SQLite connections and wraps them, their prepared statements and their transactions, so
 * that each is closed, finalised or rolled back when its object ends. Database::open turns the
 * access mode into open flags and returns either a shared Database or the library's code and
 * message. Statement binds and reads text as Windows-1251 bytes through cp1251, but binds paths as
 * UTF-8. Transaction runs BEGIN, COMMIT and ROLLBACK through Database::exec and tracks whether a
 * rollback is still owed.
 */
#include "store/Database.h"

#include "store/Cp1251.h"

#include <sqlite3.h>

namespace kordan::store {

Database::Opened Database::open(const QString& path, Access access) {
    // ReadWrite never creates a file; only ReadWriteCreate adds SQLITE_OPEN_CREATE, for the main
    // store.
    const int flags = access == Access::ReadOnly    ? SQLITE_OPEN_READONLY
                      : access == Access::ReadWrite ? SQLITE_OPEN_READWRITE
                                                    : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Opened result;
    result.code = rc;
    if (rc != SQLITE_OK) {
        // A failed open can still give a handle, whose message is more specific than the code's
        // generic text; that handle must be closed all the same.
        result.error =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(raw);
        return result;
    }
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    result.db.reset(new Database(raw, path, access == Access::ReadOnly));
    return result;
}

Database::Database(sqlite3* db, QString path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

Database::~Database() {
    // sqlite3_close_v2 defers the close until any statements still open are finalised, instead of
    // failing with SQLITE_BUSY.
    sqlite3_close_v2(db_);
}

int Database::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

QString Database::errorText() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

qint64 Database::changes() const {
    return sqlite3_changes64(db_);
}

void Database::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(db_, ms);
}

bool Database::writable() const {
    return !readOnly_ && sqlite3_db_readonly(db_, "main") == 0;
}

Statement::Statement(Database& db, const char* sql) : db_(db) {
    prepareResult_ = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        // A failed prepare leaves stmt_ null, so step and reset then return SQLITE_MISUSE.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::bind(int index, const QString& text) {
    const std::optional<QByteArray> bytes = cp1251::encode(text);
    if (!stmt_ || !bytes)
        return false;
    // SQLITE_TRANSIENT makes the library copy the bytes, which are destroyed when this call
    // returns.
    return sqlite3_bind_text(stmt_, index, bytes->constData(), int(bytes->size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool Statement::bindPath(int index, const QString& path) {
    if (!stmt_)
        return false;
    const QByteArray bytes = path.toUtf8();
    return sqlite3_bind_text(stmt_, index, bytes.constData(), int(bytes.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

int Statement::step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

int Statement::reset() {
    return stmt_ ? sqlite3_reset(stmt_) : SQLITE_MISUSE;
}

QString Statement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // sqlite3_column_text is read before sqlite3_column_bytes so that the count is of the text
    // form; a NULL value gives an empty QString.
    return bytes ? cp1251::decode(bytes, sqlite3_column_bytes(stmt_, column)) : QString();
}

int Statement::finalize() {
    const int rc = sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return rc;
}

Transaction::Transaction(Database& db) : db_(db), beginResult_(db.exec("BEGIN;")) {
    open_ = beginResult_ == SQLITE_OK;
}

Transaction::~Transaction() {
    if (open_)
        rollback();
}

int Transaction::commit() {
    const int rc = db_.exec("COMMIT;");
    // A failed COMMIT leaves open_ set, so the destructor still rolls back.
    if (rc == SQLITE_OK)
        open_ = false;
    return rc;
}

void Transaction::rollback() {
    db_.exec("ROLLBACK;");
    open_ = false;
}

} // namespace kordan::store
