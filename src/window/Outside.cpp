/*
 * Fills Outside with the real system. It takes cleaned paths, falling back to the application's
 * folder when programDir is empty, and the PC clock. Its modal dialogs return the first selected
 * file, or empty on cancel. It uses xdg-open as the guide opener, QFile::remove for archives and
 * "/" as the system root. usePortMap stays empty here, for the caller to set.
 */
#include "window/Outside.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>

namespace kordan::window {

Outside Outside::system(const QString& programDir, const QString& dataFolder) {
    Outside o;
    o.programDir =
        QDir::cleanPath(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir);
    o.dataFolder = QDir::cleanPath(dataFolder);
    o.now = [] {
        return QDateTime::currentDateTime();
    };
    o.execFileDialog = [](QFileDialog* d) {
        return d->exec() == QDialog::Accepted ? d->selectedFiles().value(0) : QString();
    };
    o.execPrintDialog = [](QPrintDialog* d) {
        return d->exec() == QDialog::Accepted;
    };
    o.guideOpener = QStringLiteral("xdg-open");
    o.removeArchive = [](const QString& path) {
        return QFile::remove(path);
    };
    o.systemRoot = QStringLiteral("/");
    return o;
}

} // namespace kordan::window
