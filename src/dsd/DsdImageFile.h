#pragma once

#include "dsd/DsdLayout.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace kordan::dsd {

using MemoryImage = std::array<uint8_t, MemorySize>;

struct ImageFileResult {
    bool ok = false;
    QString path;  // the file written
    QString error; // why it could not be written
};

// "2026-12-12_08-30-15_0C-0000003C4D5E.bin": the moment, the family code and the serial
// number of the DSD's ROM.
QString imageFileName(const QDateTime& when, uint64_t rom);

// Keeps a downloaded memory image in folder (created when missing, its parent synced then):
// written under a temporary name ending ".part", synced, then given its name without
// replacing any file (a name in use gets a suffix "-2", "-3", ...), and the folder synced.
// Where the file system cannot rename without replacing (vfat, many network and FUSE
// mounts), the final name is created exclusively, written and synced instead.
ImageFileResult saveImage(const QString& folder, const QDateTime& when, uint64_t rom,
                          const MemoryImage& image);

// What tidying the image folder at start-up did with temporary files left by a crash.
struct ImageTidyResult {
    QStringList kept;    // complete images now under their final names
    QStringList removed; // incomplete (or already kept) temporary files removed
    QStringList failed;  // temporary files that could not be dealt with, with the reason
};

// A complete temporary image (exactly one memory's size) is kept under its final name
// unless a file of that name already holds the same bytes; any other is removed.
ImageTidyResult tidyImageFolder(const QString& folder);

// The call that renames without replacing (renameat2 with RENAME_NOREPLACE); it returns 0 or
// -1 with errno set. Tests put in one that answers as a file system without such a rename.
using RenameNoReplace = int (*)(const char* from, const char* to);
// Installs f (nullptr: the system's call) and returns the one installed before.
RenameNoReplace setRenameNoReplace(RenameNoReplace f);

} // namespace kordan::dsd
