#pragma once

// The section [Central] of kordan.ini: where the central PostgreSQL store is and under which
// site name this installation sends to it. A password is never kept there: libpq's own
// password file (~/.pgpass), service file and environment supply it.
#include <QString>
#include <utility>
#include <vector>

namespace kordan::central {

inline constexpr const char* SettingsSection = "Central";

struct CentralSettings {
    QString connection; // a libpq connection string ("host=... dbname=... user=...")
    QString service;    // a service name of pg_service.conf
    QString site;       // empty: the host name

    // The section names a server at all.
    bool configured() const { return !connection.isEmpty() || !service.isEmpty(); }
    bool operator==(const CentralSettings&) const = default;
};

// Reads [Central] of the settings file at path; a missing file or section gives nothing set.
CentralSettings readCentralSettings(const QString& path);

// Writes the three keys into the settings file, keeping every other line as it was. A key
// that is empty and not yet in the file is not added. False when the file cannot be written.
bool writeCentralSettings(const QString& path, const CentralSettings& settings);

// The site name sent with every row: the setting, else the host name.
QString siteName(const CentralSettings& settings);

// libpq keywords and values for a connection, in order.
using ConnectParams = std::vector<std::pair<QByteArray, QByteArray>>;

struct ConnectCheck {
    bool ok = false;
    QString error; // a Russian text for the user when !ok
    ConnectParams params;
};

// Checks the settings and turns them into libpq keywords: the connection string is parsed
// by libpq itself; one that holds a password is refused. The program's own defaults
// (encoding, application name, time-outs) are added where the string does not give them.
ConnectCheck connectParams(const CentralSettings& settings);

// A short text naming the server, for state messages and for noticing that the target
// changed: the connection string or "service=<name>" as given.
QString targetText(const CentralSettings& settings);

} // namespace kordan::central
