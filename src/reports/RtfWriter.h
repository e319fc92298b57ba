#pragma once

// An RTF document holding a table as a word processor's table: every row from the header on
// (repeated at the top of each page), merged areas, multi-line cells, the printed column
// widths in proportion across the page between its margins, the printed orientation. Every
// character is written as Unicode, with a Windows-1251 form for readers that know no Unicode.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"

#include <QByteArray>

namespace kordan::reports {

QByteArray rtfDocument(const ReportTable& table, const ReportSettings& settings);

// Text as RTF: control characters escaped, line breaks as \line, other than ASCII as \u.
QByteArray rtfText(const QString& text);

} // namespace kordan::reports
