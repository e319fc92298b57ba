#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

namespace kordan {

// What the settings file kordan.ini keeps between runs. The member initialisers are the
// defaults that a missing key or a value that is not a number yields.
struct SettingsValues {
    int32_t portIndex = -1;
    bool portManual = true;
    int tab = 0;
    bool autoFindERD = false;
    bool autoClear1994 = true;
    bool resetERD = false;
    bool autoClear1996 = true;
    bool autoFindERDDSD = false;
    bool autoFindMarks = false;
    bool marksByNumber = true;
    QDate clockEpoch = QDate(2010, 1, 1); // read only, never written
    bool useOtherStorage = false;
    QString storagePath;
};

inline constexpr const char* SettingsFileName = "kordan.ini";

struct SettingsReadResult {
    SettingsValues values;
    bool failed = false; // the file exists but could not be opened or read
};

// Reads the file; a missing file is no failure and gives the defaults.
SettingsReadResult readSettings(const QString& path);

// Writes the keys one by one in their fixed order, each straight to the file, keeping every
// other line of it. Returns false at the first value that could not be written; the values
// before it stay written.
bool writeSettings(const QString& path, const SettingsValues& values);

// "dd.mm.yyyy" with any separators: characters 7-10 are the year, 4-5 the month, 1-2 the
// day. Empty, unreadable or impossible dates give 1 January 2010.
QDate parseStartDate(const QString& text);

} // namespace kordan
