#pragma once

#include <QString>

// The words of the SynchroClock tab's operation log and of its wait window.
namespace kordan::devices::clocktext {

// Synchronisation
inline const QString SyncTitle = QStringLiteral("Синхронизация даты/времени");
inline const QString ClockStep = QStringLiteral("Запись регистра хронометража : ");
inline const QString SearchStep = QStringLiteral("Поиск новых ПРС : ");
inline const QString ClearingStep = QStringLiteral("Очистка памяти СинхроЧасов : ");
inline const QString RegisterStep = QStringLiteral("Запись регистров хронометража : ");
inline const QString RegisterPhase = QStringLiteral("Запись регистров хронометража");
inline const QString StoreClosed = QStringLiteral("Ошибка доступа к БД");
inline const QString NoRecords = QStringLiteral("В памяти СинхроЧасов нет данных");
// The clearing step left out because the numbers it would erase were not all stored.
inline const QString ClearingKept =
    QStringLiteral("Не выполнена: найденные ПРС не сохранены в хранилище");

// ERD search
inline const QString SearchTitle = QStringLiteral("Поиск новых ПРС");
inline const QString SearchCommandStep = QStringLiteral("Поиск : ");
inline const QString SearchPhase = QStringLiteral("Поиск новых Приборов регистрации событий");
inline const QString ReadFailed = QStringLiteral("Ошибка чтения памяти СинхроЧасов");
// "Найдено 4, добавлено 3, ошибок 0"
QString searchOutcome(int found, int added, int errors);

// Clearing
inline const QString ClearTitle = QStringLiteral("Очистка памяти СинхроЧасов");
inline const QString ClearCommandStep = QStringLiteral("Очистка памяти : ");
inline const QString ClearCaption = QStringLiteral("Очистка памяти");
inline const QString ClearPhase = QStringLiteral("Очистка памяти СинхроЧасов");

} // namespace kordan::devices::clocktext
