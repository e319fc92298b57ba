#pragma once

// An HTML page holding a table: the page's title, every row from the header on, merged
// areas as colspan and rowspan, text escaped, line breaks as <br>, in UTF-8.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"

#include <QByteArray>

namespace kordan::reports {

QByteArray htmlPage(const ReportTable& table, const ReportSettings& settings);

} // namespace kordan::reports
