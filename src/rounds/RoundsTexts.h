/*
 * Holds the Russian texts of the rounds report as UTF-8 compile-time constants. They cover the
 * five status words, the column titles of the three tables, the report titles, the date format,
 * and the messages for waiting, failed reads, unreadable events and unusable routes. Callers wrap
 * each text with QString::fromUtf8, and the %1 and %2 markers are filled with QString::arg.
 */
#pragma once

// The words of the rounds report (UTF-8).
namespace kordan::rounds::texts {

inline constexpr const char* StatusDone = "Выполнен";
inline constexpr const char* StatusOutOfOrder = "Нарушен порядок";
inline constexpr const char* StatusIncomplete = "Неполный";
inline constexpr const char* StatusMissed = "Пропущен";
inline constexpr const char* StatusUnderWay = "Идет";

// Nine titles; their count sets Columns in RoundsTable.cpp, and the cells that roundRows builds
// must follow this order.
inline constexpr const char* RoundColumns[] = {
    "Дата",           "Маршрут",           "Начало",      "Конец", "Статус", "Не отмечены",
    "Первое касание", "Последнее касание", "Кто обходил",
};
inline constexpr const char* RouteSummaryTitle = "Сводка по маршрутам";
// One name column and then five counts, in the order routeRows writes them.
inline constexpr const char* RouteColumns[] = {
    "Маршрут", "Обходов по плану", "Выполнено", "Неполных", "С нарушением порядка", "Пропущено",
};
inline constexpr const char* MarkSummaryTitle = "Сводка по меткам";
inline constexpr const char* MarkColumns[] = {
    "Маршрут",
    "Метка",
    "Касаний",
    "Наименьший интервал, мин",
    "Средний интервал, мин",
    "Наибольший интервал, мин",
};

// %1 takes the route name and %2 the period text built by roundsTitle.
inline constexpr const char* TitleOneRoute = "КОРДАН : Обходы маршрута '%1' за %2";
inline constexpr const char* TitleAllRoutes = "КОРДАН : Обходы всех маршрутов за %1";
inline constexpr const char* SheetName = "Обходы";
// A Qt date pattern: two-digit day and month and a four-digit year, separated by dots.
inline constexpr const char* DateFormat = "dd.MM.yyyy";

inline constexpr const char* WaitCaption = "Отчет по обходам";
inline constexpr const char* WaitText = "Формирование отчета по обходам";
// %1 takes the store's error text. The CRLF puts the second sentence on its own line.
inline constexpr const char* ReadFailed =
    "Не удалось прочитать события для отчета: %1\r\nОтчет не составлен.";
inline constexpr const char* RoutesReadFailed = "Не удалось прочитать маршруты из хранилища: %1";
// %1 takes the count of stored rows whose date or time could not be read.
inline constexpr const char* UnreadableEvents =
    "Дату или время %1 событий не удалось прочитать, эти события в отчете не учтены.";
// %1 takes the list of routes left out.
inline constexpr const char* UnusableRoutes =
    "Маршруты без смены (неверное время, интервал или нет меток) в отчете не учтены: %1";
inline constexpr const char* NoRoutes = "В хранилище нет маршрутов.";

} // namespace kordan::rounds::texts
