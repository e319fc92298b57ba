#pragma once

#include <QString>

namespace kordan {

// Where the program keeps its settings, store, archives and DSD images.
//
// A copy run from where it was built (or unpacked by hand) keeps them beside itself, as long
// as it may write there. An installed copy (its folder lies beside share/kordan) or one in a
// folder it may not write to keeps them in the user's data folder, created when missing.
// Paths are returned without a trailing separator.
QString dataFolder(const QString& programDir, const QString& userDataFolder);

// ~/.local/share/kordan, or kordan in $XDG_DATA_HOME where that is set.
QString userDataFolder();

// The program's folder lies in an installed tree: prefix/bin beside prefix/share/kordan.
bool isInstalledCopy(const QString& programDir);

} // namespace kordan
