/*
 * Reads and writes the [Central] section of the settings file and turns it into libpq connection
 * keywords. A missing file reads as an empty one, while an unreadable file gives unset settings on
 * reading and a refusal on writing. Writing sets the keys on the parsed lines, compares the bytes
 * before and after, and rewrites the file through QSaveFile only when they differ. connectParams
 * lets libpq parse the connection string, refuses a non-empty password, appends the service,
 * forces UTF8 as client encoding and adds time-out defaults that the string does not already give.
 */
#include "central/CentralSettings.h"

#include "app/IniFile.h"
#include "central/CentralTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <libpq-fe.h>
#include <memory>

namespace kordan::central {

namespace {

constexpr const char* ConnectionKey = "Connection";
constexpr const char* ServiceKey = "Service";
constexpr const char* SiteKey = "Site";

// Keywords whose values are secrets and so never belong in the settings file.
bool isSecret(const char* keyword) {
    return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0;
}

struct OptionsFree {
    // Deleter for the option array from PQconninfoParse, so every return path of connectParams
    // frees it, including the early return for a password.
    void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};

// Linear search over the pairs gathered so far; used so that a default never overrides a keyword
// the connection string set.
bool has(const ConnectParams& params, const char* keyword) {
    for (const auto& [k, v] : params)
        if (k == keyword)
            return true;
    return false;
}

// The file's lines; an empty file when there is none; nothing when it cannot be read.
std::optional<IniFile> readIni(const QString& path) {
    QFile file(path);
    // A missing file counts as empty: reading then yields unset settings, and writing creates the
    // file holding only the keys that have values.
    if (!file.exists())
        return IniFile();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return IniFile(file.readAll());
}

} // namespace

CentralSettings readCentralSettings(const QString& path) {
    CentralSettings s;
    const std::optional<IniFile> read = readIni(path);
    // An unreadable file yields the same unset settings as a missing one, so the caller cannot
    // tell the two apart.
    if (!read)
        return s;
    const IniFile& ini = *read;
    // A missing key reads as an empty string; an empty site makes siteName fall back to the host
    // name.
    s.connection = ini.value(SettingsSection, ConnectionKey).value_or(QString());
    s.service = ini.value(SettingsSection, ServiceKey).value_or(QString());
    s.site = ini.value(SettingsSection, SiteKey).value_or(QString());
    return s;
}

bool writeCentralSettings(const QString& path, const CentralSettings& settings) {
    std::optional<IniFile> read = readIni(path);
    // Unlike reading, an unreadable file is a failure here, so the three keys are never written
    // over a file whose other lines could not be read.
    if (!read)
        return false;
    IniFile& ini = *read;
    const QByteArray before = ini.bytes();
    auto set = [&](const char* key, const QString& value) {
        // A value is written when it is non-empty or when the key is already present, so clearing
        // a setting overwrites the existing key, while an empty value for an absent key adds
        // nothing.
        if (!value.isEmpty() || ini.value(SettingsSection, key))
            ini.setValue(SettingsSection, key, value);
    };
    set(ConnectionKey, settings.connection);
    set(ServiceKey, settings.service);
    set(SiteKey, settings.site);
    const QByteArray after = ini.bytes();
    if (after == before)
        return true; // nothing to change: the file stays as it is
    QSaveFile out(path);
    // When no temporary file can be made beside the target, QSaveFile writes the target directly
    // instead of failing.
    out.setDirectWriteFallback(true);
    // A short write counts as failure; commit replaces the file only after all bytes were written.
    return out.open(QIODevice::WriteOnly) && out.write(after) == after.size() && out.commit();
}

QString siteName(const CentralSettings& settings) {
    return settings.site.isEmpty() ? QSysInfo::machineHostName() : settings.site;
}

QString targetText(const CentralSettings& settings) {
    QString t = settings.connection;
    if (!settings.service.isEmpty())
        t += (t.isEmpty() ? "" : " ") + QStringLiteral("service=") + settings.service;
    return t;
}

ConnectCheck connectParams(const CentralSettings& settings) {
    ConnectCheck check;
    // Neither a connection string nor a service: there is nothing to connect to.
    if (!settings.configured()) {
        check.error = QString::fromUtf8(texts::NotConfigured);
        return check;
    }
    ConnectParams& p = check.params;
    if (!settings.connection.isEmpty()) {
        char* err = nullptr;
        std::unique_ptr<PQconninfoOption, OptionsFree> options(
            PQconninfoParse(settings.connection.toUtf8().constData(), &err));
        if (!options) {
            check.error = QString::fromUtf8(texts::ConnectionUnreadable) +
                          (err ? QString::fromUtf8(err).trimmed() : QString());
            PQfreemem(err);
            return check;
        }
        // The array ends with an entry whose keyword is null; pairs follow libpq's keyword order,
        // not the order of the string.
        for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
            if (!o->val)
                continue;
            // An empty password passes; only a non-empty password or sslpassword is refused.
            if (isSecret(o->keyword) && *o->val) {
                check.error = QString::fromUtf8(texts::PasswordInSettings);
                return check;
            }
            p.emplace_back(o->keyword, o->val);
        }
    }
    // Appended after the string's keywords, even when the string also names a service.
    if (!settings.service.isEmpty())
        p.emplace_back("service", settings.service.toUtf8());
    // Rows travel as UTF-8 whatever the string says.
    std::erase_if(p, [](const auto& kv) { return kv.first == "client_encoding"; });
    // Any client_encoding from the string was erased just above, so exactly one is sent.
    p.emplace_back("client_encoding", "UTF8");
    // libpq uses fallback_application_name only when no application_name is given.
    p.emplace_back("fallback_application_name", "kordan");
    // A server that went away mid-transfer is noticed within about a minute.
    const std::pair<const char*, const char*> defaults[] = {
        {"connect_timeout", "15"}, {"keepalives_idle", "30"},     {"keepalives_interval", "10"},
        {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"},
    };
    // Keepalives start after 30 s idle and give up after 3 probes 10 s apart, about 60 s in all,
    // matching tcp_user_timeout of 60000 ms; connecting may take at most 15 s.
    for (const auto& [k, v] : defaults)
        if (!has(p, k))
            p.emplace_back(k, v);
    check.ok = true;
    return check;
}

} // namespace kordan::central
