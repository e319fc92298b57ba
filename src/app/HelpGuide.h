#pragma once

#include <QString>

namespace kordan {

// The user guide: HTML pages in help/ beside the program (run from the build folder) or in
// share/kordan/help of an installed copy. Returns the start page, help/index.html, as an
// absolute path; empty when neither place holds it. programDir is the program's folder.
QString guideStartPage(const QString& programDir);

} // namespace kordan
