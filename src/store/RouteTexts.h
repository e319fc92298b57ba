/*
 * User-facing Russian sentences about routes, kept as UTF-8 literals that RouteStore turns into
 * QString with fromUtf8. The placeholders %1 and %2 are filled in number order by QString::arg.
 */
#pragma once

// The words of the routes: why a route cannot be saved (UTF-8).
namespace kordan::store::texts {

inline constexpr const char* RouteNameEmpty = "Введите название маршрута.";
inline constexpr const char* RouteNameInUse =
    "Маршрут с названием \"%1\" уже есть. Введите другое название.";
inline constexpr const char* RouteNoMarks =
    "В маршруте нет ни одной метки. Добавьте метки из реестра электронных меток.";
// %1 is the first mark that firstTwice finds repeated.
inline constexpr const char* RouteMarkTwice = "Метка %1 указана в маршруте дважды.";
inline constexpr const char* RouteMarkUnknown = "Метки %1 нет в реестре электронных меток.";
// %1 is the first ERD that firstTwice finds repeated in the allowed list.
inline constexpr const char* RouteErdTwice = "ПРС %1 указан в списке допущенных дважды.";
inline constexpr const char* RouteNoWeekdays = "Не выбран ни один день недели.";
inline constexpr const char* RouteShiftStartBad =
    "Время начала смены \"%1\" указано неверно. Укажите его в виде чч:мм, например 22:00.";
inline constexpr const char* RouteShiftEndBad =
    "Время окончания смены \"%1\" указано неверно. Укажите его в виде чч:мм, например 06:00.";
inline constexpr const char* RouteIntervalZero =
    "Интервал между обходами должен быть не меньше 1 минуты.";
// %1 is the interval and %2 the shift length, both in minutes from shiftMinutes.
inline constexpr const char* RouteIntervalLong =
    "Интервал между обходами (%1 мин) длиннее смены (%2 мин).";
// Used when an update or delete touches no row, and when deleting from a store that has no route
// tables.
inline constexpr const char* RouteMissing =
    "Маршрут не найден в хранилище: возможно, его удалили. Данные не изменены.";
inline constexpr const char* RouteReadOnly =
    "Хранилище открыто только для чтения: маршруты в нем изменить нельзя.";
// %1 takes the library's error text, and \r\n puts the closing sentence on a line of its own.
inline constexpr const char* RouteStoreFailed = "Маршрут не сохранен: %1\r\nДанные не изменены.";
inline constexpr const char* RouteDeleteFailed = "Маршрут не удален: %1\r\nДанные не изменены.";

} // namespace kordan::store::texts
