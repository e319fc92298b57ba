/*
 * UTF-8 Russian words for report titles, sheet names, page numbering, the save dialog and error
 * messages. The %1 to %4 markers are QString::arg places, and "\r\n" breaks a message into lines.
 */
#pragma once

// The words of printing and export (UTF-8).
namespace kordan::reports::texts {

inline constexpr const char* MarksTitle = "КОРДАН : Электронные метки";
inline constexpr const char* ErdTitle = "КОРДАН : Приборы регистрации событий";
inline constexpr const char* EventsTitle = "КОРДАН : События ";
// Filled with the ERD's name; its trailing space separates it from EventsTitleFor.
inline constexpr const char* EventsTitleErd = "ПРС '%1' ";
inline constexpr const char* EventsTitleFor = "за ";
// A QDate format: two-digit day and month, then a four-digit year, separated by dots.
inline constexpr const char* DateFormat = "dd.MM.yyyy";
// The start of all three titles; pdfFileName strips it from a title.
inline constexpr const char* ProgramPrefix = "КОРДАН : ";
// Used when a title leaves nothing for a file name.
inline constexpr const char* DefaultPdfName = "КОРДАН";
// The printer fills it with the 1-based page and the page count.
inline constexpr const char* PageNumber = "Страница %1 из %2";
inline constexpr const char* MarksSheet = "Электронные метки";
inline constexpr const char* ErdSheet = "ПРС";
inline constexpr const char* EventsSheet = "События";

// Saving
inline constexpr const char* SaveDialogTitle = "Экспорт данных в файл";
inline constexpr const char* FilterXls = "Книга Microsoft Office Excel (*.xls)";
inline constexpr const char* FilterRtf = "Текст в формате RTF (*.rtf)";
inline constexpr const char* FilterHtml = "Веб-страница (*.html)";
// Given without the dot, unlike the extensions fileExtension returns.
inline constexpr const char* DefaultSuffix = "xls";
inline constexpr const char* ErrorCaption = "Ошибка";
inline constexpr const char* CannotSave = "Невозможно сохранить данные в файле.";
inline constexpr const char* NoFormat = "Не указан формат файла.";
inline constexpr const char* UnknownFormat = "Формат файла не поддерживается.";
inline constexpr const char* WriteFailed = "Файл %1 не записан: %2\r\nПрежнее содержимое файла, "
                                           "если он был, не изменено.";
// Four markers: the table's rows and columns, then the most a sheet holds of each.
inline constexpr const char* TooLarge =
    "В таблице %1 строк и %2 столбцов, а лист книги Excel 97-2003 вмещает не более %3 строк "
    "и %4 столбцов.\r\nСохраните таблицу в формате RTF или HTML или выберите период короче.";
inline constexpr const char* WorkbookFailed = "не удалось составить файл книги";
inline constexpr const char* TextTooLong =
    "Текст ячейки в строке %1 длиннее %2 знаков, которые вмещает ячейка книги Excel 97-2003.\r\n"
    "Сохраните таблицу в формате RTF или HTML.";

// Printing
inline constexpr const char* CannotPrint = "Невозможно напечатать данные.";
inline constexpr const char* PrinterFailed = "Принтер \"%1\" недоступен.";
inline constexpr const char* NoPrinter = "Принтер не выбран.";
// %1 is the table's page count.
inline constexpr const char* NoPagesInRange = "В выбранном диапазоне нет страниц: в таблице их %1.";

} // namespace kordan::reports::texts
