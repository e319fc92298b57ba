/*
 * Reads the program's own options from the command line into ProgramOptions and supplies the texts
 * printed for --help and --version; the caller decides what to do with them.
 */
#include "app/CommandLine.h"

#include "app/VersionInfo.h"

namespace kordan {

ProgramOptions parseProgramOptions(const QStringList& args) {
    ProgramOptions o;
    // Index 0 is the program's name. Unknown arguments are skipped without error. A repeated
    // option just sets its flag again, or for --trace replaces the file.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version" || a == "-v")
            o.version = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--trace") {
            // The next argument is taken as the file even when it begins with a dash; at the end
            // of the line, trace stays empty and error is set.
            if (i + 1 < args.size())
                o.trace = args[++i];
            else
                o.error = QStringLiteral("после --trace нужно имя файла");
        }
    }
    return o;
}

QString programUsage() {
    return QStringLiteral(
        "Использование: kordan [--demo] [--trace ФАЙЛ]\n"
        "\n"
        "Программа обслуживания системы регистрации обходов на ключах iButton: загрузка\n"
        "событий из УСД, реестры меток и ПРС, установка СинхроЧасов, отчёты и архив.\n"
        "\n"
        "  --demo         демонстрация: симулятор считывателя с устройствами примера и\n"
        "                 программа на нём, со своей папкой данных (рабочее хранилище\n"
        "                 не затрагивается)\n"
        "  --trace ФАЙЛ   записывать в ФАЙЛ весь обмен с адаптером\n"
        "  -h, --help     показать эту справку\n"
        "  -v, --version  показать версию\n"
        "\n"
        "Настройки, хранилище и архивы установленной программы лежат в\n"
        "~/.local/share/kordan ($XDG_DATA_HOME/kordan). Подробнее: man kordan.\n");
}

QString programVersionLine() {
    // Ends with a newline so that it prints as one whole line.
    return QStringLiteral("kordan ") + programVersion().fileVersion + QLatin1Char('\n');
}

} // namespace kordan
