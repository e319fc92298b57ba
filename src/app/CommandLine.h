#pragma once

#include <QString>
#include <QStringList>

namespace kordan {

// What the program was asked on its command line. Options it does not know are left to Qt,
// which takes its own (-platform, -style, ...).
struct ProgramOptions {
    bool help = false;    // --help, -h: the usage on standard output, no window
    bool version = false; // --version, -v: the version on standard output, no window
    bool demo = false;    // --demo: the demonstration with the reader simulator
    QString trace;        // --trace FILE
    QString error;        // why the command line cannot be followed
};

// args: the whole command line, the program's name first.
ProgramOptions parseProgramOptions(const QStringList& args);

// The texts printed for --help and --version.
QString programUsage();
QString programVersionLine();

} // namespace kordan
