#pragma once

#include <QString>

namespace kordan {

// Where the program keeps its settings, store, archives and DSD images.
//
// A copy run from where it was built (or unpacked by hand) keeps them beside itself, as long
// as it may write there. An installed copy (its folder lies beside share/kordan) or one in a
// folder it may not write to keeps them in the user's data folder, created when missing with
// its missing parents, open to its owner only (0700); the files in it get the usual umask.
// Paths are returned without a trailing separator.
QString dataFolder(const QString& programDir, const QString& userDataFolder);

// ~/.local/share/kordan, or kordan in $XDG_DATA_HOME where that is set.
QString userDataFolder();

// Makes path and its missing parents open to their owner only (0700), and closes an existing
// path to other users when it is the caller's. Returns false when the folder is not there.
bool makePrivateFolder(const QString& path);

// From now on dataFolder gives folder whatever it is asked (the demonstration's own folder).
void keepDataIn(const QString& folder);

// The program's folder lies in an installed tree: prefix/bin beside prefix/share/kordan.
bool isInstalledCopy(const QString& programDir);

} // namespace kordan
