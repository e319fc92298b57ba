#pragma once

// A small RAII wrapper over libpq. Statement texts are fixed; every outside value travels as
// a parameter or as COPY data.
#include "central/CentralSettings.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kordan::central {

struct ResultFree {
    void operator()(pg_result* r) const;
};
using PgResult = std::unique_ptr<pg_result, ResultFree>;

class PgConnection {
public:
    struct Opened {
        std::unique_ptr<PgConnection> connection; // empty when connecting failed
        QString error;                            // libpq's text of the failure
    };

    // Connects without blocking longer than a moment at a time: stop, when given and set
    // by another thread, gives up at once. The attempt ends after connect_timeout seconds.
    static Opened open(const ConnectParams& params, const std::atomic<bool>* stop = nullptr);

    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs fixed text, or fixed text with text parameters ($1, $2, ...; a null QByteArray is
    // SQL NULL). True when the server answered with success; error() tells otherwise.
    bool exec(const char* sql);
    bool exec(const char* sql, const std::vector<QByteArray>& params);
    // COMMIT, true only when the server really committed (a failed transaction answers a
    // COMMIT with a rollback).
    bool commit();
    // The same, keeping the rows.
    PgResult query(const char* sql, const std::vector<QByteArray>& params = {});
    static bool succeeded(const PgResult& result);

    // COPY ... FROM STDIN with the given data in COPY's text form.
    bool copyIn(const char* sql, const QByteArray& data);

    QString error() const { return error_; }
    // The SQLSTATE of the last failure ("23505": a unique key already holds the row).
    QByteArray sqlState() const { return sqlState_; }
    // The connection is no longer usable (the server went away).
    bool broken() const;
    int socket() const;
    pg_conn* handle() const { return conn_; }

private:
    explicit PgConnection(pg_conn* conn) : conn_(conn) {}
    bool check(const PgResult& r);

    pg_conn* conn_;
    QString error_;
    QByteArray sqlState_;
};

// A text cell of a result row; an SQL NULL reads as an empty text.
QString textOf(const PgResult& r, int row, int column);
int rowsOf(const PgResult& r);

// Appends value to a COPY text-form line, escaping what COPY reads as special.
void appendCopyField(QByteArray& line, const char* value, qsizetype size);

} // namespace kordan::central
