#pragma once

// Prints a table on a paged device (a printer, a PDF file): the title at the top left of
// every page, "Страница n из m" at the bottom right, the fixed rows (and, where the settings
// say so, the fixed columns) on every page, merged and multi-line cells as the grid shows them.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"

class QPagedPaintDevice;

namespace kordan::reports {

enum class PrintFailure {
    None,
    NoPagesInRange, // the chosen pages lie after the last one
    DeviceFailed,   // painting could not start on the device
};

struct PrintResult {
    PrintFailure failure = PrintFailure::None;
    int pages = 0;   // of the whole table
    int printed = 0; // of them within the range

    bool ok() const { return failure == PrintFailure::None; }
};

// Sets the device's orientation from the settings and its page to the whole sheet, then
// prints pages first to last (1-based; 0 for either end: from the first, to the last).
PrintResult printReport(const ReportTable& table, const ReportSettings& settings,
                        QPagedPaintDevice& device, int first = 0, int last = 0);

} // namespace kordan::reports
