#pragma once

#include <QString>

namespace kordan {

enum class LogColour {
    Default, // the log's own text colour, read at clear()
    Blue,    // 0, 0, 255: a step that succeeded
    Red,     // 255, 0, 0: a step that failed
};

// The writing primitives of a device tab's operation log. Lines count from 0; an added line
// always goes to the end. After every coloured piece the default colour is back.
class OperationLog {
public:
    virtual ~OperationLog() = default;
    virtual void clear() = 0;
    // A bold line; the style is regular again afterwards.
    virtual void title(const QString& text) = 0;
    virtual void line(const QString& text) = 0;
    virtual void errorLine(const QString& text) = 0;
    // Appends text at the end of line index (-1: the last line added).
    virtual void append(const QString& text, LogColour colour, int index = -1) = 0;
    virtual void finalLine(const QString& text) { title(text); }
    virtual int lineCount() const = 0;
};

// A log that keeps nothing: for the operations whose outcome the window shows otherwise.
class NoLog : public OperationLog {
public:
    void clear() override {}
    void title(const QString&) override {}
    void line(const QString&) override {}
    void errorLine(const QString&) override {}
    void append(const QString&, LogColour, int) override {}
    int lineCount() const override { return 0; }
};

// The shared words of the operation logs.
namespace logtext {
inline const QString Done = QStringLiteral("Выполнено");
inline const QString Failed = QStringLiteral("Ошибка");
inline const QString OptionOff = QStringLiteral("Опция не выбрана");
inline const QString Succeeded = QStringLiteral("Операция успешно завершена");
inline const QString EndedWithError = QStringLiteral("Операция завершена с ошибкой");
inline const QString Interrupted = QStringLiteral("Операция прервана");
// Followed by the cause the store gave (store::failureCause).
inline const QString StoreFailed = QStringLiteral("Ошибка хранилища данных: ");
} // namespace logtext

} // namespace kordan
