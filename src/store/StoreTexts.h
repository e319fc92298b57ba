/*
 * Holds the Russian UTF-8 words for the store's register tabs, search bar, administration, event
 * query and archive pages, and for the message boxes they raise. The texts are plain C strings
 * with no code of their own. Each is an inline constexpr pointer, so every file that includes the
 * header shares one definition. Texts with %1 or %2 carry numbered placeholders, and \r\n splits a
 * message into its headline and the advice under it.
 */
#pragma once

// The words of the store's tabs and message boxes (UTF-8).
namespace kordan::store::texts {

// Registers
inline constexpr const char* RowNumberTitle = "№";
// Column headings of the marks register: the mark's number and where it is fastened.
inline constexpr const char* MarkNumberTitle = "Номер метки";
inline constexpr const char* MarkTextTitle = "Место крепления";
// Column headings of the ПРС register: its number and a description.
inline constexpr const char* ErdNumberTitle = "Номер ПРС";
inline constexpr const char* ErdTextTitle = "Описание";
// Both prefixes end in a space, so whatever is appended after them stays a separate word.
inline constexpr const char* MarkDefaultPrefix = "Электронная метка ";
inline constexpr const char* ErdDefaultPrefix = "ПРС ";
// Hint under the register grids: a double click on a row opens it for editing.
inline constexpr const char* GridHint = "Чтобы перейти к редактированию, дважды щелкните по строке";
// Words of the find bar: next and previous buttons, the label before the search field, and the
// result when nothing matches.
inline constexpr const char* FindNext = "Далее";
inline constexpr const char* FindPrevious = "Назад";
inline constexpr const char* FindLabel = "Найти:";
inline constexpr const char* NothingFound = "Не найдено";

// Message boxes
inline constexpr const char* StoreCaption = "Кордан - хранилище данных";
inline constexpr const char* DatabaseCaption = "База данных";
// Both read failures advise a restart, unlike StoreBusy and StoreNotWritable, which promise that
// the program recovers by itself.
inline constexpr const char* MarksReadFailed =
    "Ошибка чтения списка электронных меток из БД.\r\nПерезапустите программу.";
inline constexpr const char* ErdReadFailed =
    "Ошибка чтения списка ПРС из БД.\r\nПерезапустите программу.";
inline constexpr const char* StoreUnreadable = "Не удалось прочитать хранилище данных %1:\r\n%2";
// %1 and %2 fill the two parentheses-free slots of the sentence; the text tells the user the lists
// are read as soon as the other program lets go, with no restart.
inline constexpr const char* StoreBusy =
    "Хранилище данных %1 занято другой программой (%2).\r\nСписки меток и ПРС будут прочитаны, "
    "как только она его освободит; перезапускать программу не нужно.";
// Warns that events, marks and ПРС cannot be saved while the file is read-only, and that work
// resumes without a restart once writing is allowed.
inline constexpr const char* StoreNotWritable =
    "Файл хранилища данных %1 недоступен для записи: он открыт только для чтения.\r\nСобытия, "
    "метки и ПРС не могут быть сохранены, пока запись в файл не будет разрешена. Как только "
    "это будет сделано, программа продолжит работу без перезапуска.";
inline constexpr const char* EditCaption = "Ошибка БД";
inline constexpr const char* DeleteCaption = "Ошибка удаления записей";
inline constexpr const char* AddCaption = "Ошибка добавления";
inline constexpr const char* ConfirmCaption = "Подтверждение";
inline constexpr const char* DeleteAllQuestion = "Вы действительно хотите удалить все записи?";
inline constexpr const char* DeleteSelectedQuestion =
    "Вы действительно хотите удалить выделенные записи?";
// Tells the user the data were not changed; %1 sits where the unstorable characters are named.
inline constexpr const char* NotRepresentable =
    "Текст содержит знаки, которые нельзя сохранить в хранилище данных: %1\r\n"
    "Измените текст и сохраните его еще раз. Данные не изменены.";

// What a failure of the store means (followed by the library's own text)
inline constexpr const char* CauseBusy = "хранилище данных занято другой программой";
// Causes are lowercase fragments because the heading above says the library's own text follows
// each one.
inline constexpr const char* CauseFull = "нет места на диске для записи в хранилище данных";
inline constexpr const char* CauseReadOnly = "файл хранилища данных недоступен для записи";
inline constexpr const char* CauseCannotOpen =
    "не удалось открыть файл хранилища данных или его журнал в папке хранилища";
inline constexpr const char* CauseInputOutput = "ошибка чтения или записи диска";
inline constexpr const char* CauseDamaged = "файл хранилища данных поврежден";
inline constexpr const char* CauseNoAccess = "нет доступа к хранилищу данных";

// Administration
inline constexpr const char* MainStoreConnected = "Основное хранилище успешно подключено.";
inline constexpr const char* OtherStoreConnected = "Удаленное хранилище успешно подключено.";
inline constexpr const char* QueryFailed = "[Ошибка запроса]";
// Size units are spaced on both sides so that they can be joined between numbers; Bytes also
// closes a parenthesis opened by the text before it.
inline constexpr const char* Bytes = " байт)";
inline constexpr const char* Gigabytes = " ГБ ";
inline constexpr const char* Megabytes = " МБ ";
inline constexpr const char* Kilobytes = " КБ ";
inline constexpr const char* DeleteAllEventsQuestion =
    "Вы действительно хотите удалить все события?";
inline constexpr const char* DeleteSomeEventsQuestion =
    "Вы действительно хотите удалить выбранные события?";
inline constexpr const char* EventsDeleteFailed =
    "При удалении событий произошла ошибка.\r\nДанные не были удалены из хранилища.";
inline constexpr const char* EventsDeleteFailedCaption = "Ошибка удаления";
inline constexpr const char* EventsDeleted = "События успешно удалены из хранилища.";
inline constexpr const char* MessageCaption = "Сообщение";
inline constexpr const char* FolderDialogTitle = "Выберите папку хранилища данных";

// Event query
inline constexpr const char* EventsErdTitle = "ПРС";
inline constexpr const char* EventsMarkTitle = "Метка";
inline constexpr const char* DateRowTitle = "Дата:";
inline constexpr const char* QueryWaitCaption = "Формирование запроса";
inline constexpr const char* QueryWaitText = "Формирование запроса и вывод результатов на экран";
// Unlike QueryReadFailed, this failure recommends a restart.
inline constexpr const char* QueryPrepareFailed =
    "Ошибка выполнения запроса. Рекомендуется перезапустить программу.";
// Partial result: the table keeps the events read before the failure, and %1 follows the colon.
inline constexpr const char* QueryReadFailed =
    "Не удалось прочитать все события запроса: %1\r\nВ таблице показаны только прочитанные.";
// %1 is a count of events whose time could not be read; those events are left out of the table.
inline constexpr const char* QueryUnreadableTimes =
    "Время %1 событий не удалось прочитать, эти события не показаны в таблице.";

// Archive
inline constexpr const char* ArchiveCreateFailedCaption = "Ошибка создания архивного файла";
// Three unload failures share the same advice and differ only in the stage they name: the whole
// move, the copy, or the removal from the store.
inline constexpr const char* UnloadFailed = "Не удалось выгрузить события из хранилища в "
                                            "архив.\r\nПерезапустите программу и выполните "
                                            "операцию еще раз.";
inline constexpr const char* UnloadCopyFailed =
    "Не удалось выгрузить события в архив.\r\nПерезапустите программу и выполните операцию "
    "еще раз.";
inline constexpr const char* UnloadDeleteFailed =
    "Не удалось выгрузить события из хранилища.\r\nПерезапустите программу и выполните "
    "операцию еще раз.";
inline constexpr const char* Unloaded = "События успешно выгружены из хранилища в архив.";
inline constexpr const char* LoadFailed =
    "Не удалось загрузить события в хранилище из архива.\r\nПерезапустите программу и "
    "выполните операцию еще раз.";
inline constexpr const char* LoadMissing = "Невозможно выполнить операцию.\r\nФайл не существует.";
// Refuses to load the main store itself as if it were an archive.
inline constexpr const char* LoadMainStore = "Невозможно выполнить операцию.\r\nВыбранный файл "
                                             "является основным хранилищем системы.";
// The two shape checks both end by stating that the file is unchanged.
inline constexpr const char* LoadNotArchive =
    "Невозможно выполнить операцию.\r\nВыбранный файл не является архивом событий: кроме "
    "событий в нем хранятся другие данные. Файл не изменен.";
inline constexpr const char* LoadOtherColumns =
    "Невозможно выполнить операцию.\r\nТаблица событий выбранного файла имеет другие "
    "столбцы, чем у архива событий. Файл не изменен.";
inline constexpr const char* LoadAlreadyIn =
    "События этого архива уже есть в хранилище: архив уже был загружен.\r\nФайл не изменен.";
// %1 of %2 counts the archive's events already in the store; LoadAlreadyIn covers the case where
// all of them are.
inline constexpr const char* LoadPartlyIn =
    "Невозможно выполнить операцию.\r\n%1 из %2 событий архива уже есть в хранилище. Файл "
    "не изменен.";
// Refusal when the store or archive is open in WAL journal mode elsewhere; %1 follows on a new
// line after the advice.
inline constexpr const char* JournalRefused =
    "Невозможно выполнить операцию.\r\nХранилище или архивный файл открыты другой программой "
    "в режиме WAL, в нем события нельзя перенести надежно. Закройте другую программу и "
    "выполните операцию еще раз.\r\n%1";
inline constexpr const char* Loaded = "События успешно загружены в хранилище из архива.";
// Success whose archive was kept because it is read-only; %1 follows the colon.
inline constexpr const char* LoadedReadOnly =
    "События успешно загружены в хранилище из архива.\r\nАрхивный файл доступен только для "
    "чтения, поэтому он сохранен: %1";
// Success whose emptied archive could not be removed; the user is asked to delete it by hand.
inline constexpr const char* LoadedArchiveLeft =
    "События успешно загружены в хранилище из архива, но архивный файл удалить не удалось: "
    "%1\r\nВ нем больше нет событий, удалите его вручную.";
inline constexpr const char* ErrorCaption = "Ошибка";
inline constexpr const char* AttachCaption = "Ошибка [ATTACH]";
inline constexpr const char* CreateTableCaption = "Ошибка [CREATE TABLE]";
inline constexpr const char* OpenArchiveTitle = "Загрузить события из архива";
inline constexpr const char* OpenArchiveFilter = "Архивный файл БД (*.dbs)";

} // namespace kordan::store::texts
