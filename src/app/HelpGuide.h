#pragma once

#include <QString>

namespace kordan {

// The user guide: HTML pages in help/ beside the program (run from the build folder) or in
// share/kordan/help of an installed copy. Returns the start page, help/index.html, as an
// absolute path; empty when neither place holds it. programDir is the program's folder.
QString guideStartPage(const QString& programDir);

// A file shipped with the program, by its path relative to the program's folder (build
// folder) or to share/kordan of an installed copy; empty when neither place holds it.
QString shippedFile(const QString& programDir, const QString& relative);

} // namespace kordan
