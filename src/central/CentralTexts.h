/*
 * Russian messages shown to the user about the central store. Texts ending in ": " are prefixes
 * that get a detail appended: connectParams appends libpq's parse error to ConnectionUnreadable,
 * and Courier appends the connection or send error to NoConnection and SendFailed.
 */
#pragma once

// The central store's texts for the user.
namespace kordan::central::texts {

// Shown by connectParams when the connection string holds a non-empty password or sslpassword; it
// points the user to ~/.pgpass or PGPASSWORD.
inline constexpr const char* PasswordInSettings =
    "Строка подключения к центральному хранилищу содержит пароль. Пароль не хранится в "
    "kordan.ini: укажите его в файле паролей PostgreSQL (~/.pgpass) или в переменной "
    "окружения PGPASSWORD и уберите его из строки подключения.";
inline constexpr const char* ConnectionUnreadable =
    "Строка подключения к центральному хранилищу не разобрана: ";
inline constexpr const char* NotConfigured =
    "Центральное хранилище не задано (раздел [Central] файла kordan.ini).";
inline constexpr const char* NoConnection = "Нет связи с центральным хранилищем: ";
// By its wording, %1 is the store's schema version and %2 the version this program knows.
inline constexpr const char* SchemaNewer =
    "Центральное хранилище создано более новой версией программы (версия схемы %1, "
    "программа знает версию %2). Хранилище не изменено; обновите программу.";
inline constexpr const char* SchemaForeign =
    "В базе данных центрального хранилища есть схема kordan, созданная не этой программой "
    "(в ней нет таблицы версии). Хранилище не изменено.";
inline constexpr const char* SchemaFailed = "Не удалось подготовить центральное хранилище: ";
inline constexpr const char* SendFailed = "Не удалось отправить данные в центральное хранилище: ";
inline constexpr const char* QueryFailed = "Ошибка запроса к центральному хранилищу: ";
inline constexpr const char* LocalFailed =
    "Не удалось прочитать или отметить отправленное в локальном хранилище: ";
inline constexpr const char* Stopped = "Отправка остановлена.";

} // namespace kordan::central::texts
