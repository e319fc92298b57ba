#include "window/ProgramEntry.h"

#include "app/DataFolder.h"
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
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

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

int runProgram(int argc, char** argv) {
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
        // One running program per data folder: its settings and its store.
        const QString data = dataFolder(QCoreApplication::applicationDirPath(), userDataFolder());
        if (!admitThisCopy(lock, data, prompt))
            return 1;

        ProgramState state;
        WindowSet windows(state, prompt);
        prompt.setOwner(FMain);
        // --trace FILE: every adapter frame and library call to FILE, for a field problem.
        link::TraceWriter trace;
        link::SerialAdapterOptions options;
        const QStringList args = app.arguments();
        if (const auto at = args.indexOf("--trace"); at > 0 && at + 1 < args.size()) {
            if (trace.open(QFile::encodeName(args[at + 1]).toStdString()))
                options.trace = &trace;
            else
                prompt.error(ui::text("Не удалось создать файл трассировки ") + args[at + 1],
                             ui::text("Ошибка"));
        }
        options.overdrive = link::overdriveAllowedInFile(state.ExeDir + SettingsFileName);
        link::SerialAdapter adapter(link::PortMap::fromFile(state.ExeDir + SettingsFileName),
                                    options);
        link::TracingLibrary traced(adapter, trace);
        FMain->Lib = options.trace ? static_cast<link::OneWireLibrary*>(&traced) : &adapter;
        FMain->UsePortMap = [&adapter](const link::PortMap& map) {
            adapter.setPortMap(map);
        };
        // For trials without the hardware: serial ports are looked for in a folder laid out
        // like the system's sys/ and dev/.
        if (const QByteArray root = qgetenv("KORDAN_SYSTEM_ROOT"); !root.isEmpty())
            FMain->SystemRoot = QString::fromLocal8Bit(root);
        FMain->show();
        return app.exec();
    } catch (const std::exception& ex) {
        showException(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
        showException(QString());
    }
    return 1;
}

} // namespace kordan
