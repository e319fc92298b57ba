#pragma once

// An OLE2 compound file (the container of Excel 97-2003 workbooks) with named streams,
// built in memory.
#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kordan::reports {

// The compound file holding the streams in order; nothing when the library failed.
std::optional<QByteArray> oleFile(const std::vector<std::pair<QString, QByteArray>>& streams);

} // namespace kordan::reports
