// kordan-sim: a 1-Wire reader simulator. It emulates a serial adapter on a pseudo-terminal
// and lets a person (in its window) or a script (on standard input) put the devices of a
// scenario on the reader and take them off.
//
//   kordan-sim --scenario FILE --link PATH [--place ID] [--no-window]
//
// Prints "ready PATH" when the adapter can be opened through PATH, then answers each command
// line (place ID, lift, list, dump ID FILE, quit) with "ok" or "error: why".
#include "sim/app/ReaderSim.h"
#include "sim/app/SimWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace kordan::sim;

namespace {

void reply(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString& why) {
    std::fprintf(stderr, "kordan-sim: %s\n", why.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool window = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-window")
            window = false;
    std::unique_ptr<QCoreApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("kordan-sim");

    QCommandLineParser args;
    args.setApplicationDescription("1-Wire reader simulator");
    args.addHelpOption();
    args.addOption({"scenario", "Scenario file (JSON).", "FILE"});
    args.addOption({"link", "Link to create to the adapter's terminal.", "PATH"});
    args.addOption({"place", "Device to put on the reader at start.", "ID"});
    args.addOption({"no-window", "Work without a window, from standard input only."});
    args.process(*app);
    if (!args.isSet("scenario") || !args.isSet("link"))
        return fail("--scenario FILE and --link PATH are required");

    ScenarioResult loaded = loadScenario(args.value("scenario"), QDateTime::currentDateTime());
    if (!loaded.error.isEmpty())
        return fail(loaded.error);
    ReaderSim reader(std::move(loaded.scenario));
    if (QString why = reader.start(args.value("link")); !why.isEmpty())
        return fail(why);
    if (args.isSet("place"))
        if (QString why = reader.place(args.value("place")); !why.isEmpty())
            return fail(why);
    reply("ready " + args.value("link"));

    if (!window) {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString cmd = QString::fromStdString(line).trimmed();
            if (cmd == "quit") {
                reply("ok");
                break;
            }
            reply(reader.command(cmd));
        }
        return 0;
    }

    SimWindow w(reader, args.value("link"));
    w.show();
    // Commands on standard input work beside the window.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        static std::string pending;
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buf, size_t(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            const QString cmd = QString::fromStdString(pending.substr(0, eol)).trimmed();
            pending.erase(0, eol + 1);
            if (cmd == "quit") {
                reply("ok");
                QCoreApplication::quit();
                return;
            }
            reply(reader.command(cmd));
            w.refresh();
        }
    });
    return app->exec();
}
