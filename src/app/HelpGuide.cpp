/*
 * Finds files shipped with the program, trying the program's folder before ../share/kordan and
 * taking only regular files; guideStartPage is that search for help/index.html.
 */
#include "app/HelpGuide.h"

#include <QDir>
#include <QFileInfo>

namespace kordan {

QString shippedFile(const QString& programDir, const QString& relative) {
    const QDir dir(programDir);
    for (const QString& place : {relative, QStringLiteral("../share/kordan/") + relative}) {
        const QFileInfo file(dir.filePath(place));
        if (file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

QString guideStartPage(const QString& programDir) {
    return shippedFile(programDir, QStringLiteral("help/index.html"));
}

} // namespace kordan
