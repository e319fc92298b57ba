#pragma once

// An Excel 97-2003 workbook (BIFF8 in an OLE2 compound file) of one sheet holding a table
// under its title: every row from the header on, merged areas, multi-line cells wrapped, text
// in Unicode, every cell framed and the fixed ones bold on grey as printed.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"

#include <QByteArray>
#include <QString>

namespace kordan::reports {

// What one sheet holds.
inline constexpr int XlsMaxRows = 65536;
inline constexpr int XlsMaxColumns = 256;
inline constexpr int XlsMaxCellText = 32767; // characters
// A sheet with a title: the title, an empty row, then the table.
inline constexpr int XlsTitleRows = 2;

enum class XlsFailure {
    None,
    TooManyRows,    // a sheet holds at most 65536 rows
    TooManyColumns, // and 256 columns
    TextTooLong,    // a cell at most 32767 characters; row tells which
    Container,      // the compound file could not be made
};

struct XlsResult {
    XlsFailure failure = XlsFailure::None;
    int row = -1; // the row of a cell whose text is too long
    QByteArray bytes;

    bool ok() const { return failure == XlsFailure::None; }
};

// The sheet is named by the settings' sheet name (at most 31 characters; any of []:*?/\ is
// replaced) and printed in their orientation on A4, scaled to the paper's width, with the
// title at the top of each page and its number at the foot.
XlsResult xlsWorkbook(const ReportTable& table, const ReportSettings& settings);

} // namespace kordan::reports
