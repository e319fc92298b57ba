/*
 * Turns an error group and number into the status line's text: the group picks a section name,
 * errorFilePath picks which erc.txt to read, and errorStatusText looks the number up in that
 * section.
 */
#include "link/ErrorTexts.h"

#include "app/IniFile.h"

#include <QDir>
#include <QFile>

namespace kordan::link {

QString errorSectionName(int group) {
    switch (group) {
    case SessionErrors:
        return QStringLiteral("SessionError");
    case FileErrors:
        return QStringLiteral("FileOperationsError");
    case TransportErrors:
        return QStringLiteral("TransportError");
    case NetworkErrors:
        return QStringLiteral("NetworkError");
    case HardwareErrors:
        return QStringLiteral("HardwareSpecificError");
    default:
        return {};
    }
}

QString errorFilePath(const QString& exeDir, const QString& programDir) {
    const QString own = exeDir + QStringLiteral("erc.txt");
    // With no programDir the data folder's file is returned even when it does not exist.
    if (programDir.isEmpty() || QFile::exists(own))
        return own;
    for (const QString& p : {programDir + QStringLiteral("erc.txt"),
                             programDir + QStringLiteral("../share/kordan/erc.txt")})
        if (QFile::exists(p))
            return QDir::cleanPath(p);
    // When no candidate exists the data folder's path still comes back, so the later open fails
    // and only the section name is shown.
    return own;
}

QString errorStatusText(const QString& errorFile, int group, int16_t number) {
    QString name = errorSectionName(group);
    QString value = name;
    QFile file(errorFile);
    if (file.open(QIODevice::ReadOnly)) {
        IniFile ini(file.readAll());
        // Example: group 4 and number -22 read the key "-22Parameter" in [NetworkError].
        if (auto text = ini.value(name, QString::number(number) + QStringLiteral("Parameter")))
            value = *text;
    }
    return name + QStringLiteral(" : ") + value;
}

} // namespace kordan::link
