// kordan-sim: a 1-Wire reader simulator. It emulates a serial adapter on a pseudo-terminal
// and lets a person (in its window) or a script (on standard input) put the devices of a
// scenario on the reader and take them off.
//
//   kordan-sim --scenario FILE --link PATH [--place ID] [--no-window] [--swap-pause MS]
//              [--trace FILE]
//
// Prints "ready PATH" when the adapter can be opened through PATH, then answers each command
// line (place ID, lift, list, dump ID FILE, quit) with "ok" or "error: why". Placing a device
// while another lies on the reader is a swap: the reader stays empty for the swap pause
// (1200 ms unless given) and "ok" comes when the new device lies on it; commands sent
// meanwhile are answered after it. --trace writes every adapter frame (time, direction,
// bytes) and every place and lift to FILE.
#include "link/Trace.h"
#include "sim/app/ReaderSim.h"
#include "sim/app/SimWindow.h"
#include "sim/app/SwapTimer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <cstdio>
#include <deque>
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

// The command lines on standard input, answered in order. A swap holds its answer, and the
// lines after it, until the new device lies on the reader.
class Console {
public:
    Console(ReaderSim& reader, SwapTimer& swaps, SimWindow* window)
        : reader_(reader), swaps_(swaps), window_(window) {
        QObject::connect(&swaps_, &SwapTimer::settled, [this] {
            if (held_.isEmpty())
                return;
            reply(held_);
            held_.clear();
            answer();
        });
    }

    void take(const std::string& text) {
        pending_.append(text);
        for (size_t eol; (eol = pending_.find('\n')) != std::string::npos;) {
            lines_.push_back(QString::fromStdString(pending_.substr(0, eol)).trimmed());
            pending_.erase(0, eol + 1);
        }
        answer();
    }
    // No more input: the program ends once the last line is answered.
    void finish() {
        ended_ = true;
        answer();
    }

private:
    void answer() {
        if (ended_ && held_.isEmpty() && lines_.empty())
            QCoreApplication::quit();
        while (held_.isEmpty() && !lines_.empty()) {
            const QString cmd = lines_.front();
            lines_.pop_front();
            if (cmd == "quit") {
                reply("ok");
                QCoreApplication::quit();
                return;
            }
            const QString answer = reader_.command(cmd);
            if (window_)
                window_->refresh();
            if (!reader_.pending().isEmpty()) {
                held_ = answer;
                swaps_.watch();
                return;
            }
            reply(answer);
        }
        if (ended_ && held_.isEmpty() && lines_.empty())
            QCoreApplication::quit();
    }

    ReaderSim& reader_;
    SwapTimer& swaps_;
    SimWindow* window_;
    std::string pending_;
    std::deque<QString> lines_;
    QString held_; // the answer of a swap under way
    bool ended_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // Without a window for scripts, and for the usage and the version, which need no display.
    bool window = true;
    for (int i = 1; i < argc; ++i)
        for (const char* quiet : {"--no-window", "--help", "-h", "--help-all", "--version", "-v"})
            if (std::string(argv[i]) == quiet)
                window = false;
    std::unique_ptr<QCoreApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("kordan-sim");
    QCoreApplication::setApplicationVersion(KORDAN_VERSION);

    QCommandLineParser args;
    args.setApplicationDescription("1-Wire reader simulator");
    args.addHelpOption();
    args.addVersionOption();
    args.addOption({"scenario", "Scenario file (JSON).", "FILE"});
    args.addOption({"link", "Link to create to the adapter's terminal.", "PATH"});
    args.addOption({"place", "Device to put on the reader at start.", "ID"});
    args.addOption({"no-window", "Work without a window, from standard input only."});
    args.addOption({"swap-pause", "How long a swap leaves the reader empty.", "MS"});
    args.addOption({"trace", "Write every adapter frame to FILE.", "FILE"});
    args.process(*app);
    if (!args.isSet("scenario") || !args.isSet("link"))
        return fail("--scenario FILE and --link PATH are required");

    ScenarioResult loaded = loadScenario(args.value("scenario"), QDateTime::currentDateTime());
    if (!loaded.error.isEmpty())
        return fail(loaded.error);
    kordan::link::TraceWriter trace; // outlives the adapter's thread, which writes to it
    ReaderSim reader(std::move(loaded.scenario));
    if (args.isSet("swap-pause")) {
        bool ok = false;
        const int ms = args.value("swap-pause").toInt(&ok);
        if (!ok || ms < 0)
            return fail("--swap-pause takes milliseconds");
        reader.setSwapPause(std::chrono::milliseconds(ms));
    }
    if (args.isSet("trace")) {
        if (!trace.open(args.value("trace").toStdString()))
            return fail(QString("cannot write %1").arg(args.value("trace")));
        reader.setTrace(&trace);
    }
    if (QString why = reader.start(args.value("link")); !why.isEmpty())
        return fail(why);
    if (args.isSet("place"))
        if (QString why = reader.place(args.value("place")); !why.isEmpty())
            return fail(why);
    reply("ready " + args.value("link"));

    SwapTimer swaps(reader);
    std::unique_ptr<SimWindow> w;
    if (window) {
        w = std::make_unique<SimWindow>(reader, swaps, args.value("link"));
        w->show();
    }
    Console console(reader, swaps, w.get());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            // Without a window the simulator lives as long as its script.
            if (!window)
                console.finish();
            return;
        }
        console.take(std::string(buf, size_t(n)));
    });
    return app->exec();
}
