#pragma once

// The words of the store's tabs and message boxes (UTF-8).
namespace kordan::store::texts {

// Registers
inline constexpr const char* RowNumberTitle = "№";
inline constexpr const char* MarkNumberTitle = "Номер метки";
inline constexpr const char* MarkTextTitle = "Место крепления";
inline constexpr const char* ErdNumberTitle = "Номер ПРС";
inline constexpr const char* ErdTextTitle = "Описание";
inline constexpr const char* MarkDefaultPrefix = "Электронная метка ";
inline constexpr const char* ErdDefaultPrefix = "ПРС ";
inline constexpr const char* GridHint = "Чтобы перейти к редактированию, дважды щелкните по строке";
inline constexpr const char* FindNext = "Далее";
inline constexpr const char* FindPrevious = "Назад";
inline constexpr const char* FindLabel = "Найти:";

// Message boxes
inline constexpr const char* StoreCaption = "Кордан - хранилище данных";
inline constexpr const char* DatabaseCaption = "База данных";
inline constexpr const char* MarksReadFailed =
    "Ошибка чтения списка электронных меток из БД.\r\nПерезапустите программу.";
inline constexpr const char* ErdReadFailed =
    "Ошибка чтения списка ПРС из БД.\r\nПерезапустите программу.";
inline constexpr const char* StoreUnreadable = "Не удалось прочитать хранилище данных %1:\r\n%2";
inline constexpr const char* EditCaption = "Ошибка БД";
inline constexpr const char* DeleteCaption = "Ошибка удаления записей";
inline constexpr const char* AddCaption = "Ошибка добавления";
inline constexpr const char* ConfirmCaption = "Подтверждение";
inline constexpr const char* DeleteAllQuestion = "Вы действительно хотите удалить все записи?";
inline constexpr const char* DeleteSelectedQuestion =
    "Вы действительно хотите удалить выделенные записи?";
inline constexpr const char* NotRepresentable =
    "Текст содержит знаки, которые нельзя сохранить в хранилище данных: %1\r\n"
    "Измените текст и сохраните его еще раз. Данные не изменены.";

// Administration
inline constexpr const char* MainStoreConnected = "Основное хранилище успешно подключено.";
inline constexpr const char* OtherStoreConnected = "Удаленное хранилище успешно подключено.";
inline constexpr const char* QueryFailed = "[Ошибка запроса]";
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

} // namespace kordan::store::texts
