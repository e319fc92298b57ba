#pragma once

#include "dsd/DsdLayout.h"

#include <QDateTime>
#include <QString>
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

// Keeps a downloaded memory image in folder (created when missing): written under a
// temporary name, synced, then given its name without replacing any file (a name in use
// gets a suffix "-2", "-3", ...), and the folder synced.
ImageFileResult saveImage(const QString& folder, const QDateTime& when, uint64_t rom,
                          const MemoryImage& image);

} // namespace kordan::dsd
