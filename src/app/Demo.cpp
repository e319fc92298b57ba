/*
 * Sets up the demonstration. It finds the shipped example scenario and derives the demo data
 * folder and the simulator's link path inside it. It seeds that folder's settings once so the
 * program's port leads to the link, and runs the simulator as a child process tied to the
 * program's life. prepareDemoFolder writes the same link path that start passes with --link, so
 * both must be given the same folder.
 */
#include "app/Demo.h"

#include "app/DataFolder.h"
#include "app/HelpGuide.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/prctl.h>

namespace kordan {

QString demoScenario(const QString& programDir) {
    return shippedFile(programDir, QStringLiteral("demo/scenario.json"));
}

QString demoDataFolder(const QString& dataFolder) {
    return QDir::cleanPath(dataFolder + QStringLiteral("/demo"));
}

QString demoReaderLink(const QString& demoFolder) {
    return QDir(demoFolder).filePath(QStringLiteral("reader"));
}

bool prepareDemoFolder(const QString& demoFolder) {
    if (!makePrivateFolder(demoFolder))
        return false;
    // An existing settings file is left as it is, so changes made during an earlier demonstration
    // survive.
    QFile ini(QDir(demoFolder).filePath(SettingsFileName));
    if (ini.exists())
        return true;
    // COM16 (index 15), chosen by hand, is the simulator's terminal.
    const QString text = QStringLiteral("[Port]\nIndex=15\nHandle=1\n[Ports]\nCOM16=%1\n")
                             .arg(demoReaderLink(demoFolder));
    // NewOnly refuses a file that appeared after the exists check instead of overwriting it;
    // success needs the whole text written and flushed.
    return ini.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
           ini.write(text.toUtf8()) == text.toUtf8().size() && ini.flush();
}

DemoReader::~DemoReader() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // SIGTERM is sent first and kill only after 3 s. Each wait is bounded, so the destructor
    // returns within about 6 s.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString DemoReader::start(const QString& simulator, const QString& scenario,
                          const QString& demoFolder) {
    const QString log = QDir(demoFolder).filePath(QStringLiteral("demo-reader.log"));
    // Input comes from the null device; output truncates the log and errors append to it, so both
    // go to one file.
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(log);
    process_.setStandardErrorFile(log, QIODevice::Append);
    // Also a program that is killed takes its simulator with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(simulator, {QStringLiteral("--scenario"), scenario, QStringLiteral("--link"),
                               demoReaderLink(demoFolder)});
    // Only the start is awaited, up to 5 s; an empty result means the process is running,
    // otherwise Qt's error text is returned.
    if (!process_.waitForStarted(5000))
        return process_.errorString();
    return {};
}

} // namespace kordan
