#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QFileDialog;
class QPrintDialog;

namespace kordan {

namespace link {
class PortMap;
}

namespace window {

// Everything the main window reaches outside the program through: the PC clock, the file and
// print dialogs, the programs it starts, the system's device tree and the folders it works
// in. The program entry fills it with the real ones once, before the windows are made; tests
// give their own.
struct Outside {
    // The folder of the program file, and the data folder (settings, store, archives, DSD
    // images) that goes with it.
    QString programDir;
    QString dataFolder;
    // The PC clock: clock faces, the query's last three days, archive and image names.
    std::function<QDateTime()> now;
    // Shows a file dialog and returns the chosen file, empty when it was cancelled.
    std::function<QString(QFileDialog*)> execFileDialog;
    // Shows the printer dialog; true when the user confirmed it.
    std::function<bool(QPrintDialog*)> execPrintDialog;
    // The desktop's opener that shows the guide's start page in the browser (no shell).
    QString guideOpener;
    // Removes a loaded archive file; true when it is gone.
    std::function<bool(const QString&)> removeArchive;
    // Port detection looks for serial ports in its sys/ and dev/ ("/" on a real system).
    QString systemRoot;
    // Told the port map that detection named the ports by, so that the adapter library opens
    // the same ports; empty where nothing listens.
    std::function<void(const link::PortMap&)> usePortMap;

    // The real world for a program in programDir (the running program's folder when empty)
    // keeping its data in dataFolder.
    static Outside system(const QString& programDir, const QString& dataFolder);
};

} // namespace window
} // namespace kordan
