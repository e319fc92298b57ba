#pragma once

#include <QString>
#include <cstdint>

namespace kordan::link {

// Error groups of the adapter library's negative results.
enum ErrorGroup : int {
    SessionErrors = 1,   // session start
    FileErrors = 2,      // (no caller)
    TransportErrors = 3, // (no caller)
    NetworkErrors = 4,   // first device search, ROM read
    HardwareErrors = 5,  // adapter set-up, bus reset
};

// The section name of a group in erc.txt; empty for an unknown group.
QString errorSectionName(int group);

// The error text file: the one in the program's data folder exeDir when there is one, else
// the program's own, beside it (run from the build folder) or in share/kordan of an
// installed copy (programDir is the program's folder; both end with a separator).
QString errorFilePath(const QString& exeDir, const QString& programDir = {});

// "<section> : <text>", the text read from the file under the key "<number>Parameter" of
// the group's section; the section name stands in for a missing file, section or key.
QString errorStatusText(const QString& errorFile, int group, int16_t number);

} // namespace kordan::link
