#pragma once

#include "app/DataFolder.h"
#include "link/PortMap.h"
#include "window/Outside.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kordan::test {

// The outside world as a test plays it. The window is handed its hooks at creation; they
// call what the test set here last, so a test may answer a dialog after the window was
// made. A hook left empty behaves as in the program (a real dialog, the PC clock).
struct TestWorld {
    QDateTime now; // invalid: the PC clock
    std::function<QString(QFileDialog*)> fileDialog;
    std::function<bool(QPrintDialog*)> printDialog;
    std::function<bool(const QString&)> removeArchive;
    std::function<void(const link::PortMap&)> usePortMap;
    // Read when the window is made.
    QString systemRoot = QStringLiteral("/");
    QString guideOpener = QStringLiteral("xdg-open");

    // The window's outside for a program in programDir, its data folder found as the program
    // entry finds it.
    window::Outside outside(const QString& programDir) {
        window::Outside real =
            window::Outside::system(programDir, dataFolder(programDir, userDataFolder()));
        window::Outside o = real;
        o.now = [this, real] {
            return now.isValid() ? now : real.now();
        };
        o.execFileDialog = [this, real](QFileDialog* d) {
            return fileDialog ? fileDialog(d) : real.execFileDialog(d);
        };
        o.execPrintDialog = [this, real](QPrintDialog* d) {
            return printDialog ? printDialog(d) : real.execPrintDialog(d);
        };
        o.removeArchive = [this, real](const QString& path) {
            return removeArchive ? removeArchive(path) : real.removeArchive(path);
        };
        o.usePortMap = [this](const link::PortMap& map) {
            if (usePortMap)
                usePortMap(map);
        };
        o.systemRoot = systemRoot;
        o.guideOpener = guideOpener;
        return o;
    }
};

} // namespace kordan::test
