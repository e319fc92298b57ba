/*
 * Runs the three link steps against a OneWireLibrary and maps each result to a LinkStep for the
 * status line. startSession must come first: it stores SessionHandle, which setupAdapter and
 * resetBus then pass to the library. Negative results take their text from the error file by
 * group; other failures get fixed texts and empty the device label. LinkStatus::add folds the
 * steps together.
 */
#include "link/LinkSession.h"

#include "app/Settings.h"
#include "link/ErrorCodes.h"
#include "link/ErrorTexts.h"
#include "link/PortMap.h"

#include <pwd.h>
#include <unistd.h>

namespace kordan::link {

LinkStep errorStep(const ProgramState& state, int group, int16_t number) {
    LinkStep step;
    step.red = true;
    step.text = errorStatusText(errorFilePath(state.ExeDir, state.ProgramDir), group, number);
    return step;
}

namespace {

// A failure with a fixed text, or none to keep the previous text, that also empties the device
// label; errorStep does not set dropDevice.
LinkStep failureStep(std::optional<QString> text) {
    LinkStep step;
    step.red = true;
    step.text = std::move(text);
    step.dropDevice = true;
    return step;
}

// Looks the COM number's device path up in the settings file's port map (empty when it has none)
// and names the effective user, from the password database or else $USER.
LinkStep accessDeniedStep(const ProgramState& state, int com) {
    const auto path = PortMap::fromFile(state.ExeDir + SettingsFileName).path(com);
    const QString device = QString::fromStdString(path.value_or(std::string()));
    const passwd* pw = ::getpwuid(::geteuid());
    const QString user = pw != nullptr ? QString::fromLocal8Bit(pw->pw_name)
                                       : QString::fromLocal8Bit(qgetenv("USER"));
    LinkStep step;
    step.red = true;
    step.text = portAccessDeniedText(device);
    step.detail = portAccessDeniedDetail(com, device, user);
    return step;
}

LinkStep okStep() {
    LinkStep step;
    step.ok = true;
    return step;
}

} // namespace

QString portUnavailableText() {
    return QStringLiteral("Ошибка открытия порта. Порт недоступен");
}

QString portAccessDeniedText(const QString& devicePath) {
    return QStringLiteral("Нет доступа к %1: нужна группа dialout").arg(devicePath);
}

QString portAccessDeniedDetail(int com, const QString& devicePath, const QString& user) {
    return QStringLiteral("Нет доступа к порту COM%1 (%2): у пользователя %3 нет прав на "
                          "это устройство. Добавьте его в группу dialout (команда "
                          "«sudo adduser %3 dialout») и войдите в систему заново.")
        .arg(com)
        .arg(devicePath, user);
}

QString portWithoutNumberText(const QString& name) {
    return QStringLiteral("Порту %1 не назначен номер COM: назначьте его в разделе [Ports] "
                          "файла kordan.ini")
        .arg(name);
}

std::optional<QString> setupFailureText(int16_t result) {
    switch (result) {
    case 0:
        return QStringLiteral("Ошибка инициализации адаптера");
    case 2:
        return QStringLiteral("Инициализация прошла успешно, но линия закорочена");
    case 3:
        return QStringLiteral("Адаптер не подключен");
    case 4:
        return QStringLiteral("Функция TMSetup не поддерживается");
    default:
        return std::nullopt;
    }
}

std::optional<QString> resetFailureText(int16_t result) {
    switch (result) {
    case 0:
        return QStringLiteral("Нет устройства в адаптере");
    case 2:
        return QStringLiteral("Аварийный импульс присутствия в адаптере");
    case 3:
        return QStringLiteral("Линия связи закорочена");
    case 5:
        return QStringLiteral("Функция TMTouchReset не поддерживается");
    default:
        return std::nullopt;
    }
}

// Example: automatic choice, index 1 of {"COM5", "COM12"} gives mid(3) = "12", so 12; "ttyS4"
// gives "S4", not a number, so 0.
std::optional<int> sessionPortNumber(bool portManual, int32_t portIndex,
                                     const QStringList& portNames) {
    if (portIndex < 0)
        return std::nullopt;
    // Manual choice: index 0 is COM1, with no check against PortNames.
    if (portManual)
        return portIndex + 1;
    if (portIndex >= portNames.size())
        return 0;
    bool ok = false;
    int number = portNames[portIndex].mid(3).toInt(&ok, 10);
    return ok && number > 0 ? number : 0;
}

LinkStep startSession(OneWireLibrary* lib, ProgramState& state) {
    state.AdapterReady = false;
    std::optional<int> port = sessionPortNumber(state.PortManual, state.PortIndex, state.PortNames);
    if (!port)
        return {}; // switched off: nothing is shown
    // A port that cannot be named is a session start that found no port.
    state.SessionHandle = lib != nullptr && *port > 0 ? lib->startSession(*port) : 0;
    if (state.SessionHandle > 0)
        return okStep();
    // Only the low 16 bits are compared; access denied gets its own step naming device and user
    // instead of the error file's text.
    if (int16_t(state.SessionHandle & 0xFFFF) == errc::PortAccessDenied)
        return accessDeniedStep(state, *port);
    if (state.SessionHandle < 0)
        return errorStep(state, SessionErrors, int16_t(state.SessionHandle & 0xFFFF));
    // A port found under its kernel's name only: say how to give it a number.
    if (*port == 0 && !state.PortManual && state.PortIndex < state.PortNames.size() &&
        !state.PortNames[state.PortIndex].startsWith(QLatin1String("COM")))
        return failureStep(portWithoutNumberText(state.PortNames[state.PortIndex]));
    // Any other handle 0, such as from a null library or a numbered port that could not be opened,
    // shows the plain unavailable text.
    return failureStep(portUnavailableText());
}

LinkStep setupAdapter(OneWireLibrary* lib, const ProgramState& state) {
    // Without a library the set-up counts as result 3, no adapter.
    int16_t r = lib != nullptr ? lib->setup(state.SessionHandle) : int16_t(3);
    if (r == 1)
        return okStep();
    if (r < 0)
        return errorStep(state, HardwareErrors, r);
    // A result without a text, such as 5, keeps the previous status text but still turns it red
    // and empties the device label.
    return failureStep(setupFailureText(r));
}

LinkStep resetBus(OneWireLibrary* lib, const ProgramState& state) {
    // Without a library the reset counts as 0, no device.
    int16_t r = lib != nullptr ? lib->touchReset(state.SessionHandle) : int16_t(0);
    if (r == 1)
        return okStep();
    if (r < 0)
        return errorStep(state, HardwareErrors, r);
    return failureStep(resetFailureText(r));
}

// text and detail are replaced together, so a new text without a detail clears an older tooltip;
// red and dropDevice only ever switch on.
bool LinkStatus::add(const LinkStep& step) {
    if (step.text) {
        text = step.text;
        detail = step.detail;
    }
    if (step.red)
        red = true;
    dropDevice = dropDevice || step.dropDevice;
    return step.ok;
}

// Least significant byte first in each half: low = 0x44332211 gives rom[0..3] = 11 22 33 44, and
// high fills rom[4..7] the same way.
std::array<uint8_t, 8> romBytes(uint32_t low, uint32_t high) {
    std::array<uint8_t, 8> rom{};
    for (int i = 0; i < 4; ++i) {
        rom[size_t(i)] = uint8_t(low >> (8 * i));
        rom[size_t(4 + i)] = uint8_t(high >> (8 * i));
    }
    return rom;
}

} // namespace kordan::link
