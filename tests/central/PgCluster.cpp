/*
 * Runs a private PostgreSQL server for tests in a temporary folder. The constructor calls init,
 * which hands the folder to nobody when running as root, runs initdb, replaces pg_hba.conf,
 * appends settings to postgresql.conf, makes a self-signed certificate when TLS is asked for, and
 * ends with start. ok_ keeps that outcome and error_ the text of the last failure. Every external
 * program goes through run, which wraps it in runuser when the server's files must belong to
 * user_. The SQL helpers call psql as kordan_admin over the socket in the scratch folder, and the
 * destructor stops a running server in immediate mode.
 */
#include "PgCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kordan::test {

namespace {

// WriteOnly truncates an existing file; the result is true only when the file opened and every
// byte was written.
bool writeFile(const QString& path, const QByteArray& bytes, bool append = false) {
    QFile f(path);
    if (!f.open(append ? QIODevice::Append : QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

// An empty user means the files stay with the current user, so nothing is changed; an unknown user
// name gives false.
bool chown(const QString& path, const QString& user) {
    if (user.isEmpty())
        return true;
    const passwd* pw = getpwnam(user.toUtf8().constData());
    return pw && ::chown(path.toUtf8().constData(), pw->pw_uid, pw->pw_gid) == 0;
}

} // namespace

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so bind lets the kernel pick an unused loopback port, which getsockname
    // then reads back; 0 is returned when either call fails.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

PgCluster::PgCluster(Options options) {
    // Nothing is thrown on failure: callers check ok() and read error().
    ok_ = init(options);
}

PgCluster::~PgCluster() {
    // running_ is set only by a successful start, so a cluster whose init failed is not stopped;
    // the folder itself goes when dir_ is destroyed after this body.
    if (running_)
        stop(QStringLiteral("immediate"));
}

QString PgCluster::bin(const char* name) const {
    // KORDAN_PG_BINDIR is a string literal joined to the slash at compile time.
    return QStringLiteral(KORDAN_PG_BINDIR "/") + QString::fromLatin1(name);
}

int PgCluster::run(const QString& program, const QStringList& args, QString* out,
                   bool asUser) const {
    QProcess p;
    // Merged channels, so out carries the program's error messages as well as its normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asUser && !user_.isEmpty())
        p.start(QStringLiteral("runuser"), QStringList{"-u", user_, "--", program} + args);
    else
        p.start(program, args);
    // -1 when the program cannot be started within 10 seconds.
    if (!p.waitForStarted(10000))
        return -1;
    // Stdin is closed so a program that reads input sees end of file instead of waiting.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (out)
        *out = QString::fromUtf8(p.readAll()).trimmed();
    // A crash also gives -1; callers treat anything but 0 as failure.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool PgCluster::init(const Options& options) {
    if (!dir_.isValid()) {
        error_ = "no scratch folder";
        return false;
    }
    // The server refuses to run as root, so as root everything runs as nobody, who must then own
    // the folder.
    if (geteuid() == 0)
        user_ = QStringLiteral("nobody");
    if (!chown(dir_.path(), user_)) {
        error_ = "cannot hand the folder to " + user_;
        return false;
    }
    data_ = dir_.filePath("data");
    QString out;
    // Socket logins are trusted and TCP logins need SCRAM passwords; the pg_hba.conf written below
    // replaces these rules anyway.
    if (run(bin("initdb"),
            {"-D", data_, "-U", "kordan_admin", "-E", "UTF8", "--no-locale", "--auth-local=trust",
             "--auth-host=scram-sha-256", "--no-sync"},
            &out, true) != 0) {
        error_ = "initdb: " + out;
        return false;
    }
    port_ = freePort();
    // The harness's superuser comes in over the socket without a password; every other
    // role gives its password, over the socket and over TCP.
    QByteArray hba = "local all kordan_admin trust\n"
                     "local all all scram-sha-256\n";
    // With TLS, loopback TCP works only encrypted and plain TCP is rejected.
    hba += options.tls ? "hostssl all all 127.0.0.1/32 scram-sha-256\n"
                         "hostnossl all all 127.0.0.1/32 reject\n"
                       : "host all all 127.0.0.1/32 scram-sha-256\n";
    // Appended to the file initdb wrote, so these lines override its earlier settings; the socket
    // goes into the scratch folder, which socketConnection and psql use as host.
    QByteArray conf = "listen_addresses = '127.0.0.1'\n"
                      "port = " +
                      QByteArray::number(port_) +
                      "\n"
                      "unix_socket_directories = '" +
                      dir_.path().toUtf8() +
                      "'\n"
                      "fsync = off\n"
                      "max_connections = 40\n";
    if (options.tls) {
        const QString key = dir_.filePath("server.key"), crt = dir_.filePath("server.crt");
        // Runs as the current user, hence the chown of both files afterwards; -nodes leaves the
        // key unencrypted so the server starts without a passphrase.
        if (run("openssl",
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt,
                 "-days", "2", "-subj", "/CN=127.0.0.1"},
                &out) != 0) {
            error_ = "openssl: " + out;
            return false;
        }
        // The server refuses a private key that group or others can read.
        QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
        chown(key, user_);
        chown(crt, user_);
        conf += "ssl = on\nssl_cert_file = '" + crt.toUtf8() + "'\nssl_key_file = '" +
                key.toUtf8() + "'\n";
    }
    if (!writeFile(data_ + "/pg_hba.conf", hba) ||
        !writeFile(data_ + "/postgresql.conf", conf, true)) {
        error_ = "cannot write the configuration";
        return false;
    }
    return start();
}

bool PgCluster::start() {
    QString out;
    // -w waits up to 60 seconds until the server accepts connections; its output goes to
    // server.log.
    if (run(bin("pg_ctl"),
            {"-D", data_, "-l", dir_.filePath("server.log"), "-w", "-t", "60", "start"}, &out,
            true) != 0) {
        error_ = "pg_ctl start: " + out;
        return false;
    }
    running_ = true;
    return true;
}

bool PgCluster::stop(const QString& mode) {
    QString out;
    const bool ok = run(bin("pg_ctl"), {"-D", data_, "-m", mode, "-w", "stop"}, &out, true) == 0;
    // running_ stays set after a failed stop, so the destructor tries once more in immediate mode.
    if (ok)
        running_ = false;
    else
        error_ = "pg_ctl stop: " + out;
    return ok;
}

QString PgCluster::socketConnection(const QString& db, const QString& user) const {
    // A host that is a directory makes libpq use the Unix socket there; the port still matters
    // because the socket's file name is built from it.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(dir_.path())
        .arg(port_)
        .arg(db, user);
}

QString PgCluster::tcpConnection(const QString& db, const QString& user) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3").arg(port_).arg(db, user);
}

QString PgCluster::psql(const QString& db, const QString& sql, bool* ok) const {
    QString out;
    // -X skips the user's psqlrc, and ON_ERROR_STOP makes a failing statement give a non-zero exit
    // code.
    const int rc = run(QStringLiteral("psql"),
                       {"-X", "-h", dir_.path(), "-p", QString::number(port_), "-U", "kordan_admin",
                        "-d", db, "-At", "-v", "ON_ERROR_STOP=1", "-c", sql},
                       &out);
    if (ok)
        *ok = rc == 0;
    return out;
}

bool PgCluster::createDatabase(const QString& name) const {
    bool ok = false;
    psql("postgres", QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &ok);
    return ok;
}

bool PgCluster::createRole(const QString& name, const QString& password) const {
    bool ok = false;
    psql("postgres", QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(name, password),
         &ok);
    return ok;
}

QString PgCluster::passFile(const QString& name, const QString& user,
                            const QString& password) const {
    const QString path = dir_.filePath(name);
    // Wildcards for host, port and database, so the line matches any connection as that user.
    const QByteArray line = QStringLiteral("*:*:*:%1:%2\n").arg(user, password).toUtf8();
    writeFile(path, line);
    // libpq ignores a password file that group or others can read.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace kordan::test
