/*
 * Holds the fixed captions, hints, column headers and message patterns of the rounds tab, the
 * route window and the rounds report as inline constexpr C strings, so every file that includes
 * this header shares one definition of each. Callers turn them into QStrings with ui::text and
 * fill each %1 or %2 marker with QString::arg, supplying the arguments in marker order.
 */
#pragma once

// The words of the rounds tab and its route window (UTF-8).
namespace kordan::window::texts {

inline constexpr const char* TabCaption = "Обходы";
inline constexpr const char* RoutesCaption = "Маршруты";
inline constexpr const char* ReportCaption = "Отчет по обходам";

// Seven headers in one array: inserting or moving one shifts the index of every later header.
inline constexpr const char* RouteColumns[] = {"Маршрут", "Метки",    "Порядок", "Дни",
                                               "Смена",   "Интервал", "ПРС"};
inline constexpr const char* OrderBinding = "соблюдать";
inline constexpr const char* OrderFree = "любой";
inline constexpr const char* EveryDay = "каждый день";
// Same text as OrderFree but a separate constant, so either can change without touching the other.
inline constexpr const char* AnyErd = "любой";
// %1 takes the number of minutes.
inline constexpr const char* IntervalText = "%1 мин";
// Index d names the checkbox that RouteDialog builds for bit 1 << d of Route::weekdays, so this
// order must match the bit order: index 0 is bit 0, index 6 is bit 6.
inline constexpr const char* Weekdays[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

inline constexpr const char* AddRoute = "Добавить";
inline constexpr const char* AddRouteHint = "Добавить маршрут";
inline constexpr const char* EditRoute = "Изменить";
inline constexpr const char* EditRouteHint = "Изменить выбранный маршрут";
inline constexpr const char* DeleteRoute = "Удалить";
inline constexpr const char* DeleteRouteHint = "Удалить выбранный маршрут";
inline constexpr const char* LoadRoutes = "Загрузить...";
inline constexpr const char* LoadRoutesHint = "Загрузить маршруты из файла JSON";
inline constexpr const char* ReadOnlyNote =
    "Хранилище открыто только для чтения: маршруты можно просматривать, но не изменять.";
inline constexpr const char* NoStoreNote = "Хранилище не открыто.";

// %1 takes the route name; the escaped quotes put it in quotation marks.
inline constexpr const char* DeleteQuestion = "Удалить маршрут \"%1\"?";
inline constexpr const char* RoutesBoxCaption = "Маршруты";

inline constexpr const char* OpenRoutesTitle = "Выберите файл маршрутов";
inline constexpr const char* OpenRoutesFilter = "Маршруты (*.json);;Все файлы (*)";
// Two markers: %1 is filled first and %2 second, so callers pass both, in that order.
inline constexpr const char* FileUnreadable = "Не удалось прочитать файл %1: %2";
inline constexpr const char* FileBad = "Файл %1 не содержит маршрутов: %2";
inline constexpr const char* LoadedHeader = "Загрузка маршрутов из файла %1.";
inline constexpr const char* LoadedAdded = "Добавлено маршрутов: %1.";
inline constexpr const char* LoadedRefused = "Не добавлено: %1.";
// One line per refused route, %1 for the route and %2 for its reason, shown after LoadedRefused.
inline constexpr const char* LoadedRefusedOne = "\"%1\": %2";

// The route window
inline constexpr const char* DialogCaption = "Маршрут";
// RouteDialog uses this both as the label and as the accessible caption of the name edit.
inline constexpr const char* NameLabel = "Название:";
inline constexpr const char* RegisterMarks = "Метки реестра:";
inline constexpr const char* RouteMarks = "Метки маршрута (в порядке обхода):";
inline constexpr const char* MarkAdd = "Добавить >";
inline constexpr const char* MarkRemove = "< Убрать";
inline constexpr const char* MarkUp = "Выше";
inline constexpr const char* MarkDown = "Ниже";
inline constexpr const char* Ordered = "Соблюдать порядок";
inline constexpr const char* DaysBox = "Дни";
inline constexpr const char* DaysAll = "Каждый день";
inline constexpr const char* DaysChosen = "По дням недели:";
inline constexpr const char* ShiftBox = "Смена и обходы";
inline constexpr const char* ShiftStart = "Начало смены:";
inline constexpr const char* ShiftEnd = "Окончание смены:";
// Placeholder in the shift start and end edits; RouteDialog caps those edits at five characters,
// the length of this pattern.
inline constexpr const char* TimeHint = "чч:мм";
inline constexpr const char* Interval = "Интервал, мин:";
// An empty selection is stored as an empty erds list in the route, which this caption presents as
// any ERD allowed.
inline constexpr const char* ErdBox = "Допущенные ПРС (ни одного: любой)";
inline constexpr const char* Save = "Сохранить";
inline constexpr const char* Cancel = "Отмена";
// entryLabel shows this, with %1 the mark number, when a route names a mark that the register does
// not contain.
inline constexpr const char* MarkNotInRegister = "%1 (нет в реестре)";

// The report
inline constexpr const char* RouteBox = "Маршрут";
// The texts from here on belong to the rounds report.
inline constexpr const char* AllRoutes = "Все маршруты";
inline constexpr const char* DateBox = "Дата";
inline constexpr const char* LastThreeDays = "Последние 3 дня";
inline constexpr const char* Period = "Период:";
inline constexpr const char* PeriodTo = "по";
inline constexpr const char* Run = "Выполнить";
inline constexpr const char* RunHint = "Составить отчет по обходам за выбранный период";
inline constexpr const char* Print = "Печатать...";
inline constexpr const char* PrintHint = "Напечатать отчет по обходам";
inline constexpr const char* Export = "Сохранить как...";
inline constexpr const char* ExportHint = "Сохранить отчет по обходам во внешнем файле";
inline constexpr const char* RoundsGrid = "Обходы";
inline constexpr const char* ReportBoxCaption = "Отчет по обходам";

} // namespace kordan::window::texts
