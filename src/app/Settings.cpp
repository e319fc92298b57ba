/*
 * Loads and saves the program's settings as an INI file through IniFile. readSettings starts from
 * the SettingsValues defaults and lets each key that is present and readable overwrite its field.
 * writeSettings loads the existing file, then sets one key at a time and rewrites the whole file
 * after each. Reader wraps the parsed file so that a missing key, or a value that is not a decimal
 * integer, leaves the field as it was. The start date is the one value read as text and turned
 * into a date by parseStartDate.
 */
#include "app/Settings.h"

#include "app/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kordan {

namespace {

// Returned by parseStartDate for any empty or unusable start date; it equals the clockEpoch
// default in SettingsValues.
const QDate DefaultEpoch(2010, 1, 1);

// Decimal integer with an optional sign and surrounding blanks; nothing else.
std::optional<int> toInt(const QString& text) {
    bool ok = false;
    // Base 10 on the trimmed text: " 42 " gives 42, while "4x" or an empty text fails and gives no
    // value.
    int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

class Reader {
public:
    explicit Reader(const IniFile& ini) : ini_(ini) {}
    // Each reader assigns into only when the key exists and parses, so the caller's default
    // survives otherwise.
    void integer(const char* sec, const char* key, int& into) const {
        if (auto v = ini_.value(sec, key))
            if (auto n = toInt(*v))
                into = *n;
    }
    void boolean(const char* sec, const char* key, bool& into) const {
        // Booleans are stored as integers. The current value goes in as 1 or 0 so that a missing
        // or non-numeric key keeps it, and any non-zero number, e.g. 2 or -1, reads as true.
        int n = into ? 1 : 0;
        integer(sec, key, n);
        into = n != 0;
    }
    void text(const char* sec, const char* key, QString& into) const {
        if (auto v = ini_.value(sec, key))
            into = *v;
    }

private:
    // A reference only: the IniFile must outlive the Reader, as it does in readSettings where both
    // are locals.
    const IniFile& ini_;
};

} // namespace

QDate parseStartDate(const QString& text) {
    if (text.isEmpty())
        return DefaultEpoch;
    // Positions are fixed whatever the separators: for text of the form dd.mm.yyyy, mid(6,4) takes
    // the year, mid(3,2) the month and mid(0,2) the day. A shorter text leaves a field empty or
    // partial, and an empty field fails toInt.
    auto year = toInt(text.mid(6, 4));
    auto month = toInt(text.mid(3, 2));
    auto day = toInt(text.mid(0, 2));
    if (!year || !month || !day)
        return DefaultEpoch;
    QDate d(*year, *month, *day);
    // QDate refuses impossible dates, so day 31 of month 2 also falls back to DefaultEpoch.
    return d.isValid() ? d : DefaultEpoch;
}

SettingsReadResult readSettings(const QString& path) {
    SettingsReadResult result;
    // A missing file is not a failure: the result keeps the defaults with failed false.
    if (!QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failed = true;
        return result;
    }
    QByteArray bytes = file.readAll();
    // A read error after a successful open counts as a failure, so partial bytes are never parsed.
    if (file.error() != QFileDevice::NoError) {
        result.failed = true;
        return result;
    }
    IniFile ini(bytes);
    Reader r(ini);
    SettingsValues& v = result.values;
    r.integer("Port", "Index", v.portIndex);
    r.boolean("Port", "Handle", v.portManual);
    r.integer("Show", "Tab", v.tab);
    r.boolean("Synchro", "AutoFindERD", v.autoFindERD);
    r.boolean("Synchro", "AutoClear1994", v.autoClear1994);
    r.boolean("Synchro", "ResetERD", v.resetERD);
    r.boolean("ReadDSD", "AutoClear1996", v.autoClear1996);
    r.boolean("ReadDSD", "AutoFindERDDSD", v.autoFindERDDSD);
    r.boolean("ReadDSD", "AutoFindMarks", v.autoFindMarks);
    r.boolean("MarksGroup", "ByNumber", v.marksByNumber);
    QString startDate;
    // startDate stays empty when the key is absent, and parseStartDate turns that into the default
    // epoch.
    r.text("Clock", "StartDate", startDate);
    v.clockEpoch = parseStartDate(startDate);
    r.boolean("Storage", "UsePath", v.useOtherStorage);
    r.text("Storage", "Path", v.storagePath);
    return result;
}

bool writeSettings(const QString& path, const SettingsValues& v) {
    IniFile ini;
    // Existing content is loaded first so that lines other than these keys are kept. An existing
    // file that cannot be opened stops everything before anything is written.
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        ini = IniFile(file.readAll());
    }
    // Each call sets one key and then writes the full INI content through QSaveFile. With the
    // direct-write fallback it writes in place where a temporary file cannot be used. A failed
    // open, a short write or a failed commit returns false.
    auto write = [&](const char* sec, const char* key, const QString& value) {
        ini.setValue(sec, key, value);
        QSaveFile out(path);
        out.setDirectWriteFallback(true);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        QByteArray bytes = ini.bytes();
        return out.write(bytes) == bytes.size() && out.commit();
    };
    auto flag = [](bool b) {
        return QString(b ? "1" : "0");
    };
    // The && chain stops at the first failed write: keys after it keep their old values, while
    // earlier ones are already saved. clockEpoch is not among the keys written.
    return write("Port", "Index", QString::number(v.portIndex)) &&
           write("Port", "Handle", flag(v.portManual)) &&
           write("Show", "Tab", QString::number(v.tab)) &&
           write("Synchro", "AutoFindERD", flag(v.autoFindERD)) &&
           write("Synchro", "AutoClear1994", flag(v.autoClear1994)) &&
           write("Synchro", "ResetERD", flag(v.resetERD)) &&
           write("ReadDSD", "AutoClear1996", flag(v.autoClear1996)) &&
           write("ReadDSD", "AutoFindERDDSD", flag(v.autoFindERDDSD)) &&
           write("ReadDSD", "AutoFindMarks", flag(v.autoFindMarks)) &&
           write("MarksGroup", "ByNumber", flag(v.marksByNumber)) &&
           write("Storage", "UsePath", flag(v.useOtherStorage)) &&
           write("Storage", "Path", v.storagePath);
}

} // namespace kordan
