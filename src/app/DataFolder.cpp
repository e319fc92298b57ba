#include "app/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kordan {

bool isInstalledCopy(const QString& programDir) {
    return QFileInfo(QDir(programDir).filePath("../share/kordan")).isDir();
}

QString userDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath("kordan");
}

QString dataFolder(const QString& programDir, const QString& userData) {
    const QString own = QDir::cleanPath(programDir);
    // Even the superuser, who may write anywhere, must not fill bin/ of an installation.
    if (QFileInfo(own).isWritable() && !isInstalledCopy(own))
        return own;
    QDir().mkpath(userData);
    return QDir::cleanPath(userData);
}

} // namespace kordan
