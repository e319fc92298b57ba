#include "app/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace kordan {

namespace {

QString& chosenFolder() {
    static QString folder;
    return folder;
}

bool makePrivatePath(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePrivatePath(parent))
        return false;
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

// A folder made by an earlier version with the default mode is closed to other users; one
// that belongs to another user is left as it is.
void keepPrivate(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 0700);
}

} // namespace

bool makePrivateFolder(const QString& path) {
    if (!makePrivatePath(path))
        return false;
    keepPrivate(path);
    return true;
}

void keepDataIn(const QString& folder) {
    chosenFolder() = QDir::cleanPath(folder);
}

bool isInstalledCopy(const QString& programDir) {
    return QFileInfo(QDir(programDir).filePath("../share/kordan")).isDir();
}

QString userDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath("kordan");
}

QString dataFolder(const QString& programDir, const QString& userData) {
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    const QString own = QDir::cleanPath(programDir);
    // Even the superuser, who may write anywhere, must not fill bin/ of an installation.
    if (QFileInfo(own).isWritable() && !isInstalledCopy(own))
        return own;
    // The events, the registers and the images are no business of other local users.
    makePrivateFolder(userData);
    return QDir::cleanPath(userData);
}

} // namespace kordan
