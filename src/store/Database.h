#pragma once

// A small RAII wrapper over the SQLite C API. Statement texts are fixed; every value from
// outside (user text, paths, device numbers) is bound as a parameter. Text values travel
// as Windows-1251 bytes (Cp1251.h); paths are given to the library in UTF-8.
#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kordan::store {

class Database {
public:
    enum class Access {
        ReadWriteCreate, // the main store: created when missing
        ReadWrite,       // the main store opened again: never created
        ReadOnly,        // another installation's store: never written
    };

    struct Opened {
        std::shared_ptr<Database> db; // empty when opening failed
        int code = 0;                 // the library's result code
        QString error;                // the library's error text when opening failed
    };

    // How long a statement waits for a store that another connection holds locked, before
    // it fails with "database is locked": long enough for another program's short write.
    static constexpr int BusyTimeoutMs = 2000;

    static Opened open(const QString& path, Access access);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs fixed statement text without a callback; returns the library's result code.
    int exec(const char* sql);
    // The library's error text of the last call on this connection.
    QString errorText() const;
    // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    qint64 changes() const;
    // How long statements wait for a locked store (0: they fail at once).
    void setBusyTimeout(int ms);

    // Opened read-only on purpose (another installation's store).
    bool readOnly() const { return readOnly_; }
    // False when the file could not be opened for writing, also where writing was asked for:
    // the library then opens it read-only by itself.
    bool writable() const;
    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, QString path, bool readOnly);

    sqlite3* db_;
    QString path_;
    bool readOnly_;
};

// A prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    int prepareResult() const { return prepareResult_; }

    // Binds text (1-based index) as Windows-1251 bytes. False, with nothing bound, when the
    // text has no Windows-1251 form or binding fails.
    bool bind(int index, const QString& text);
    // Binds a file path as UTF-8, the form the library takes paths in.
    bool bindPath(int index, const QString& path);
    int step();
    int reset();
    QString text(int column) const;
    // Finalises now; the result tells whether stepping failed. Later calls return 0.
    int finalize();

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = 0;
};

// "BEGIN;" on construction; "ROLLBACK;" on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return beginResult_ == 0; }
    int beginResult() const { return beginResult_; }
    int commit();
    void rollback();

private:
    Database& db_;
    int beginResult_;
    bool open_;
};

} // namespace kordan::store
