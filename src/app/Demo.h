#pragma once

#include <QProcess>
#include <QString>

namespace kordan {

// The demonstration: the reader simulator (kordan-sim) with the devices of the example
// scenario, and the program on it with a data folder of its own, so that training downloads
// never reach the real store.

// The example scenario: demo/scenario.json beside the program (run from the build folder) or
// share/kordan/demo/scenario.json of an installed copy; empty when neither place holds it.
QString demoScenario(const QString& programDir);

// The demonstration's data folder: "demo" inside the data folder the program uses.
QString demoDataFolder(const QString& dataFolder);

// Where the simulator puts the link to its adapter's terminal.
QString demoReaderLink(const QString& demoFolder);

// Gives a demonstration folder without settings the settings that lead the program's port
// COM16 to the simulator; settings made by an earlier demonstration are kept. Returns false
// when the folder or its settings cannot be made.
bool prepareDemoFolder(const QString& demoFolder);

// The simulator as a child process: it ends with the program, also a killed one (or when its
// window is closed).
class DemoReader {
public:
    DemoReader() = default;
    DemoReader(const DemoReader&) = delete;
    DemoReader& operator=(const DemoReader&) = delete;
    ~DemoReader();

    // Starts simulator on scenario with its link in demoFolder; its output goes to
    // demo-reader.log there. Returns an empty text or why it could not start.
    QString start(const QString& simulator, const QString& scenario, const QString& demoFolder);

private:
    QProcess process_;
};

} // namespace kordan
