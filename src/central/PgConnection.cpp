/*
 * Wraps one libpq connection. open drives a non-blocking connect through socket waits that a stop
 * flag or a deadline can end, and the PgConnection it returns owns the PGconn until it is
 * destroyed. Every statement passes through check, which keeps the error text and SQLSTATE of the
 * last failure for error() and sqlState() and clears both on success. copyIn streams COPY text
 * lines, which appendCopyField builds field by field, and then drains the server's results.
 */
#include "central/PgConnection.h"

#include <QDeadlineTimer>
#include <libpq-fe.h>
#include <poll.h>

namespace kordan::central {

namespace {

// Trimmed of surrounding whitespace so the text fits on one log line.
QString messageOf(const PGconn* conn) {
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// A positive integer value is raised to at least 2: "1" gives 2 and "30" gives 30. An absent,
// zero, negative or non-numeric value gives 0, which open takes as no deadline. The first matching
// key decides.
int connectTimeoutSeconds(const ConnectParams& params) {
    for (const auto& [k, v] : params)
        if (k == "connect_timeout") {
            bool ok = false;
            const int s = v.toInt(&ok);
            return ok && s > 0 ? qMax(s, 2) : 0;
        }
    return 0;
}

// Waits for the socket to become ready in slices of 100 ms, checking stop between them.
// False when stopped or the deadline passed.
bool waitSocket(PGconn* conn, bool forWrite, const QDeadlineTimer& deadline,
                const std::atomic<bool>* stop) {
    // The caller picks the direction from the last PQconnectPoll answer; poll fills revents.
    pollfd fd{PQsocket(conn), short(forWrite ? POLLOUT : POLLIN), 0};
    while (true) {
        if (stop && stop->load())
            return false;
        if (deadline.hasExpired())
            return false;
        // A 100 ms slice bounds how long a set stop flag or an expired deadline goes unnoticed; rc
        // 0 means the slice ran out.
        const int rc = ::poll(&fd, 1, 100);
        if (rc > 0)
            return true;
        // An interrupted poll just tries again; any other poll error ends the wait as a failure.
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

void ResultFree::operator()(pg_result* r) const {
    PQclear(r);
}

PgConnection::Opened PgConnection::open(const ConnectParams& params,
                                        const std::atomic<bool>* stop) {
    // libpq takes parallel null-terminated arrays; the pointers point into params, which outlives
    // the call.
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
        keys.push_back(k.constData());
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    Opened out;
    // expand_dbname 0: a dbname value is taken literally, not parsed as a connection string.
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    // Owned from here on, so every early return below frees the PGconn through the destructor.
    std::unique_ptr<PgConnection> c(new PgConnection(conn));
    // Notices ("already exists, skipping") are no news for anyone here.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    const int seconds = connectTimeoutSeconds(params);
    const QDeadlineTimer deadline =
        seconds > 0 ? QDeadlineTimer(seconds * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
    // The polling protocol starts as though PQconnectPoll had answered WRITING, so the first wait
    // is for writability.
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (PQstatus(conn) != CONNECTION_BAD && st != PGRES_POLLING_OK &&
           st != PGRES_POLLING_FAILED) {
        if (!waitSocket(conn, st == PGRES_POLLING_WRITING, deadline, stop)) {
            // When both hold, a set stop flag decides the message over an expired deadline.
            out.error = stop && stop->load() ? QStringLiteral("остановлено")
                                             : QStringLiteral("время ожидания истекло");
            return out;
        }
        st = PQconnectPoll(conn);
    }
    // Covers a FAILED poll answer as well as a connection that was already bad before any polling.
    if (PQstatus(conn) != CONNECTION_OK) {
        out.error = messageOf(conn);
        return out;
    }
    out.connection = std::move(c);
    return out;
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

bool PgConnection::check(const PgResult& r) {
    if (succeeded(r)) {
        error_.clear();
        sqlState_.clear();
        return true;
    }
    // A null result has no SQLSTATE, and a result without the field gives an empty one.
    sqlState_ = r ? QByteArray(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE)) : QByteArray();
    error_ = r ? QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed() : messageOf(conn_);
    // A result without a message of its own falls back to the connection's text.
    if (error_.isEmpty())
        error_ = messageOf(conn_);
    return false;
}

bool PgConnection::succeeded(const PgResult& r) {
    if (!r)
        return false;
    const ExecStatusType s = PQresultStatus(r.get());
    // COPY_IN counts because a COPY FROM STDIN statement answers with it; any other status, an
    // empty query included, is a failure.
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_COPY_IN;
}

bool PgConnection::exec(const char* sql) {
    return check(PgResult(PQexec(conn_, sql)));
}

bool PgConnection::commit() {
    PgResult r(PQexec(conn_, "COMMIT"));
    if (!check(r))
        return false;
    // In an aborted transaction COMMIT reports success but is tagged ROLLBACK, so the tag decides.
    if (qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0) {
        error_ = QStringLiteral("transaction rolled back");
        return false;
    }
    return true;
}

bool PgConnection::exec(const char* sql, const std::vector<QByteArray>& params) {
    return succeeded(query(sql, params));
}

PgResult PgConnection::query(const char* sql, const std::vector<QByteArray>& params) {
    std::vector<const char*> values;
    // A null QByteArray becomes a null pointer, which libpq sends as SQL NULL; an empty non-null
    // one is an empty string.
    for (const QByteArray& p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    // Types are left to the server, and parameters and results travel as text.
    PgResult r(
        PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    check(r);
    return r;
}

bool PgConnection::copyIn(const char* sql, const QByteArray& data) {
    PgResult start(PQexec(conn_, sql));
    // Anything but COPY IN state, a failed statement included, ends here with its error recorded.
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
        check(start);
        return false;
    }
    // Large pieces keep the number of calls small; libpq buffers and flushes them.
    constexpr qsizetype Piece = 1 << 20;
    bool ok = true;
    // Pieces of 1 MiB: 2.5 MiB goes as 1, 1 and 0.5 MiB, and empty data only ends the COPY. The
    // first failed piece stops the loop.
    for (qsizetype at = 0; ok && at < data.size(); at += Piece)
        ok = PQputCopyData(conn_, data.constData() + at, int(qMin(Piece, data.size() - at))) == 1;
    // Ending with an error text makes the server abort the COPY instead of keeping partial data.
    if (PQputCopyEnd(conn_, ok ? nullptr : "send failed") != 1) {
        error_ = messageOf(conn_);
        return false;
    }
    bool result = ok;
    // The COPY's own result, then the end of the command.
    while (PgResult r{PQgetResult(conn_)}) {
        if (!check(r))
            result = false;
    }
    if (!ok && error_.isEmpty())
        error_ = messageOf(conn_);
    return result;
}

bool PgConnection::broken() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

int PgConnection::socket() const {
    return PQsocket(conn_);
}

QString textOf(const PgResult& r, int row, int column) {
    if (PQgetisnull(r.get(), row, column))
        return QString();
    // The length is passed so the value is read as stored, not up to a zero byte.
    return QString::fromUtf8(PQgetvalue(r.get(), row, column), PQgetlength(r.get(), row, column));
}

int rowsOf(const PgResult& r) {
    // A null result reads as zero rows.
    return r ? PQntuples(r.get()) : 0;
}

void appendCopyField(QByteArray& line, const char* value, qsizetype size) {
    // The leading run with nothing to escape is appended in one call.
    qsizetype plain = 0;
    while (plain < size && value[plain] != '\\' && value[plain] != '\t' && value[plain] != '\n' &&
           value[plain] != '\r')
        ++plain;
    line.append(value, plain);
    // From the first special byte on, each one becomes a backslash sequence: a, tab, b becomes a,
    // backslash, t, b. Other bytes pass unchanged.
    for (qsizetype i = plain; i < size; ++i) {
        const char c = value[i];
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

} // namespace kordan::central
