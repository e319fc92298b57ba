#pragma once

#include "dsd/EventSave.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace kordan::store {
struct OperationContext;
} // namespace kordan::store

namespace kordan::dsd {

class DsdMemory;

struct DownloadOptions {
    bool findErds = false;  // add new ERD numbers to their register
    bool findMarks = false; // add new mark numbers to their register
    bool autoClear = true;  // clear the DSD after a faultless download
};

// Where the memory image of a download is kept.
struct ImageTarget {
    uint64_t rom = 0; // the DSD's ROM number, for the name of the image file
    QString folder;
};

struct DownloadResult {
    bool readOk = false;
    int blockCount = 0; // N of the block table
    int blocksRead = 0;
    int eventsRead = 0;
    int eventsSaved = 0;
    int dbResult = 0;       // the result code of the last statement on the store
    Period period;          // of the events stored; empty when none was
    QString imagePath;      // the image file kept, empty when it could not be written
    bool faultless = false; // every block and event stored, registers updated, image kept
    bool cleared = false;
};

// Reads the block table and the data area, stores the events one transaction per block,
// updates the registers as the options say, clears the DSD when nothing failed, and writes
// the report into the log. The memory image is kept before anything is stored. The PC clock
// is read once, at the start. The store is the open main store.
DownloadResult downloadEvents(DsdMemory& memory, store::OperationContext& c,
                              const DownloadOptions& options, const ImageTarget& image);

} // namespace kordan::dsd
