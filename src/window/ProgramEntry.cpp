#include "window/ProgramEntry.h"

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/Demo.h"
#include "app/InstanceLock.h"
#include "app/ProgramState.h"
#include "app/Settings.h"
#include "link/PortMap.h"
#include "link/SerialAdapter.h"
#include "link/Trace.h"
#include "link/TracingLibrary.h"
#include "window/QtPrompt.h"
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/Windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <memory>

namespace kordan {

namespace {

const QString ProgramTitle = ui::text("Кордан 3");

void showException(const QString& message) {
    QMessageBox::critical(nullptr, ProgramTitle, message);
}

// Shows an exception that escapes an event handler; the program runs on, and its settings
// and store are saved at close as usual.
class KordanApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        return deliverGuarded([&] { return QApplication::notify(receiver, e); }, showException);
    }
};

void loadQtTranslation(QApplication& app) {
    auto* tr = new QTranslator(&app);
    if (tr->load(QLocale(QLocale::Russian), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(tr);
}

} // namespace

bool deliverGuarded(const std::function<bool()>& deliver,
                    const std::function<void(const QString&)>& show) {
    try {
        return deliver();
    } catch (const std::exception& ex) {
        show(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
        show(QString());
    }
    return false;
}

bool admitThisCopy(InstanceLock& lock, const QString& lockDir, Prompt& prompt) {
    switch (lock.acquire(lockDir)) {
    case InstanceLock::Result::Acquired:
        return true;
    case InstanceLock::Result::AlreadyRunning:
        prompt.information(ui::text("Программа Кордан на этом компьютере уже запущена!"),
                           ui::text("Сообщение"));
        return false;
    case InstanceLock::Result::Failed:
        break;
    }
    prompt.error(ui::text("Критическая ошибка запуска программы!"), ui::text("Ошибка"));
    return false;
}

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Answers --help and --version on the terminal, without a window or a data folder.
// Returns the exit code, or -1 when the program is to start.
int answerOnTerminal(const ProgramOptions& o) {
    if (o.help || o.version) {
        const QString text = o.help ? programUsage() : programVersionLine();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!o.error.isEmpty()) {
        std::fprintf(stderr, "kordan: %s\n", o.error.toLocal8Bit().constData());
        return 2;
    }
    return -1;
}

const QString DemoCaption = ui::text("Демонстрация");

// The demonstration's folder, settings and scenario; false (the user told why) when it
// cannot be set up.
bool setUpDemo(const QString& scenario, const QString& folder, Prompt& prompt) {
    if (scenario.isEmpty()) {
        prompt.error(ui::text("Демонстрация не установлена: не найден файл сценария "
                              "demo/scenario.json."),
                     DemoCaption);
        return false;
    }
    if (!prepareDemoFolder(folder)) {
        prompt.error(ui::text("Не удалось создать папку демонстрации ") + folder, DemoCaption);
        return false;
    }
    keepDataIn(folder);
    return true;
}

} // namespace

int runProgram(int argc, char** argv) {
    const ProgramOptions opts = parseProgramOptions(argumentsOf(argc, argv));
    if (const int code = answerOnTerminal(opts); code >= 0)
        return code;
    try {
        KordanApplication app(argc, argv);
        // What assistive tools call the program; its files are named without it.
        app.setApplicationName(ProgramTitle);
        app.setApplicationDisplayName(ProgramTitle);
        app.setDesktopFileName("kordan");
        ui::useIconTheme();
        loadQtTranslation(app);
        // The interface is Russian on any machine: dates, month names and numbers too.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

        QtPrompt prompt;
        InstanceLock lock;
        const QString programDir = QCoreApplication::applicationDirPath();
        // One running program per data folder: its settings and its store.
        QString data = dataFolder(programDir, userDataFolder());
        const QString scenario = demoScenario(programDir);
        if (opts.demo) {
            data = demoDataFolder(data);
            if (!setUpDemo(scenario, data, prompt))
                return 1;
        }
        if (!admitThisCopy(lock, data, prompt))
            return 1;

        ProgramState state;
        const QString settingsFile = QDir(data).filePath(SettingsFileName);
        // --trace FILE: every adapter frame and library call to FILE, for a field problem.
        link::TraceWriter trace;
        link::SerialAdapterOptions options;
        if (!opts.trace.isEmpty()) {
            if (trace.open(QFile::encodeName(opts.trace).toStdString()))
                options.trace = &trace;
            else
                prompt.error(ui::text("Не удалось создать файл трассировки ") + opts.trace,
                             ui::text("Ошибка"));
        }
        options.overdrive = link::overdriveAllowedInFile(settingsFile);
        link::SerialAdapter adapter(link::PortMap::fromFile(settingsFile), options);
        link::TracingLibrary traced(adapter, trace);

        window::Outside outside = window::Outside::system(programDir, data);
        outside.usePortMap = [&adapter](const link::PortMap& map) {
            adapter.setPortMap(map);
        };
        // For trials without the hardware: serial ports are looked for in a folder laid out
        // like the system's sys/ and dev/.
        if (const QByteArray root = qgetenv("KORDAN_SYSTEM_ROOT"); !root.isEmpty())
            outside.systemRoot = QString::fromLocal8Bit(root);
        WindowSet windows(state, prompt, std::move(outside));
        prompt.setOwner(FMain);
        FMain->reader().setLibrary(options.trace ? static_cast<link::OneWireLibrary*>(&traced)
                                                 : &adapter);
        FMain->show();
        // The simulator a moment after the program: its window opens over the program's,
        // where a newcomer sees it. The program finds the reader at its next poll tick.
        DemoReader demo;
        if (opts.demo)
            QTimer::singleShot(1000, FMain, [&] {
                const QString why =
                    demo.start(QDir(programDir).filePath("kordan-sim"), scenario, data);
                if (!why.isEmpty())
                    prompt.error(ui::text("Не удалось запустить симулятор считывателя: ") + why,
                                 DemoCaption);
            });
        return app.exec();
    } catch (const std::exception& ex) {
        showException(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
        showException(QString());
    }
    return 1;
}

} // namespace kordan
