#include "app/HelpGuide.h"

#include <QDir>
#include <QFileInfo>

namespace kordan {

QString guideStartPage(const QString& programDir) {
    const QDir dir(programDir);
    for (const char* place : {"help/index.html", "../share/kordan/help/index.html"}) {
        const QFileInfo page(dir.filePath(QString::fromLatin1(place)));
        if (page.isFile())
            return QDir::cleanPath(page.absoluteFilePath());
    }
    return {};
}

} // namespace kordan
