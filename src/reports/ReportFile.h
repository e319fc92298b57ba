#pragma once

// Saving a table in the file the user named: the name's extension alone, in lower case,
// chooses the format. The file is written under a temporary name beside the target and
// renamed into place, so a failed save leaves whatever was there before untouched.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"

#include <QByteArray>
#include <QString>

namespace kordan::reports {

enum class ExportFormat { Xls, Rtf, Html, NoExtension, Unsupported };

// The extension of the file name, dot included, in lower case; empty when it has none.
QString fileExtension(const QString& path);
ExportFormat exportFormat(const QString& path);

enum class ExportFailure {
    None,
    NoExtension,
    Unsupported,
    TooManyRows,    // for one .xls sheet
    TooManyColumns, // likewise
    TextTooLong,    // a cell for .xls
    Container,      // the .xls compound file could not be made
    Write,          // the file could not be written
};

struct ExportResult {
    ExportFailure failure = ExportFailure::None;
    int row = -1;  // the row of the cell whose text is too long
    QString error; // the system's words for a failed write

    bool ok() const { return failure == ExportFailure::None; }
};

ExportResult exportReport(const ReportTable& table, const ReportSettings& settings,
                          const QString& path);

// A file name for a printed report: its title without the program's name in front, with the
// characters a file name cannot or should not hold replaced, and ".pdf".
QString pdfFileName(const QString& title);

// Writes bytes to path through a temporary file beside it; the system's error text on
// failure, empty on success.
QString replaceFile(const QString& path, const QByteArray& bytes);

} // namespace kordan::reports
