#pragma once

// A private PostgreSQL cluster for tests and benchmarks: initdb into a scratch folder, a
// Unix socket in that folder and a free TCP port on 127.0.0.1, stopped and removed after.
// The server runs as an unprivileged user (nobody when the tests run as root, since the
// server refuses to run as root). The harness's own superuser "kordan_admin" logs in
// without a password over the socket; every other role needs its password.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kordan::test {

class PgCluster {
public:
    struct Options {
        bool tls = false; // a self-signed certificate and ssl=on
    };

    PgCluster() : PgCluster(Options{}) {}
    explicit PgCluster(Options options);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // initdb and the first start worked; error() says what failed otherwise.
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    bool start();
    // pg_ctl stop with the given mode ("immediate": as if the machine lost power).
    bool stop(const QString& mode = QStringLiteral("fast"));

    QString folder() const { return dir_.path(); }
    QString socketDir() const { return dir_.path(); }
    int port() const { return port_; }

    // A connection string over the socket, or over TCP to 127.0.0.1.
    QString socketConnection(const QString& db, const QString& user = "kordan_admin") const;
    QString tcpConnection(const QString& db, const QString& user) const;

    // Runs SQL with psql as the superuser; the output of -At (unaligned, tuples only).
    // ok is false, and the output holds psql's error, when it failed.
    QString psql(const QString& db, const QString& sql, bool* ok = nullptr) const;
    bool createDatabase(const QString& name) const;
    // A login role with a password (and a password file naming it, for libpq).
    bool createRole(const QString& name, const QString& password) const;
    // A password file with one line for this cluster; its path.
    QString passFile(const QString& name, const QString& user, const QString& password) const;

    // Runs a program (as the cluster's user when asUser); its exit code, output in out.
    int run(const QString& program, const QStringList& args, QString* out = nullptr,
            bool asUser = false) const;

private:
    bool init(const Options& options);
    QString bin(const char* name) const;

    QTemporaryDir dir_;
    QString data_;
    QString user_; // empty: the current user
    int port_ = 0;
    bool ok_ = false;
    bool running_ = false;
    QString error_;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freePort();

} // namespace kordan::test
