/*
 * The Russian texts of the DSD tab's operation log and wait window, grouped by the download,
 * clearing by the button and the searches. The caption and step pairs go to the progress window,
 * as the searches pass them to progress.start. Texts ending in " : " or ": " are line starts that
 * a result or a reason follows on the same line. The ones beginning with a tab are indented
 * sub-lines under an operation's heading. counts builds the summary line that follows a search.
 */
#pragma once

#include <QString>

// The words of the DSD tab's operation log and wait window.
namespace kordan::dsd::text {

inline const QString Download = QStringLiteral("Загрузка данных с УСД");
inline const QString ReadingCaption = QStringLiteral("Чтение данных");
inline const QString ReadingService = QStringLiteral("Чтение служебных страниц УСД");
// The log line start, with " : " for the result that follows; the step text below has the same
// words without it.
inline const QString FindErdsLine = QStringLiteral("Поиск новых ПРС : ");
inline const QString FindErdsStep = QStringLiteral("Поиск новых ПРС");
inline const QString ReadingData = QStringLiteral("Чтение данных");
inline const QString LoadingData = QStringLiteral("Загрузка данных");
// These tab-started lines each take a number after " : ".
inline const QString BlocksInDsd = QStringLiteral("\tБлоков данных ПРС : ");
inline const QString BlocksRead = QStringLiteral("\tПрочитано блоков данных : ");
inline const QString EventsRead = QStringLiteral("\tСобытий в прочитанных блоках : ");
inline const QString EventsSaved = QStringLiteral("\tСохранено событий : ");
inline const QString Saving = QStringLiteral("Сохранение данных");
inline const QString PeriodStart = QStringLiteral("\tДата начала периода загруженных событий : ");
inline const QString PeriodEnd = QStringLiteral("\tДата окончания периода загруженных событий : ");
inline const QString FindMarksLine = QStringLiteral("\tПоиск новых меток : ");
inline const QString FindMarksStep = QStringLiteral("Поиск новых Электронных меток");
inline const QString ClearingLine = QStringLiteral("Очистка памяти УСД : ");
inline const QString ClearingStep = QStringLiteral("Очистка памяти УСД");
// Logged in place of a clearing result once earlier iterations of the operation had errors.
inline const QString ClearingCancelled =
    QStringLiteral("Отменено из-за ошибок на предыдущих итерациях");
inline const QString ReadError = QStringLiteral("Ошибка чтения страниц памяти УСД");
// A block count that the table of 20 entries cannot hold.
inline const QString CountTooLarge =
    QStringLiteral("Число блоков данных больше, чем вмещает таблица УСД (20)");
// The ": " leaves room for the reason the image was not stored.
inline const QString ImageNotSaved = QStringLiteral("\tОбраз памяти УСД не сохранен: ");

// Clearing by the button.
inline const QString Clearing = QStringLiteral("Очистка памяти УСД");
// The button's clearing uses its own line, caption and step texts, separate from those of the
// download's clearing.
inline const QString ClearingMemoryLine = QStringLiteral("Очистка памяти : ");
inline const QString ClearingCaption = QStringLiteral("Очистка памяти");
inline const QString ClearingDsdStep = QStringLiteral("Очистка памяти Устройства сбора данных");
// A clearing that set the block count to 0 but did not clear the whole table.
inline const QString ClearingUnfinished = QStringLiteral("Не завершена");
// The text names the button between «», so that the user can find it.
inline const QString FinishClearing =
    QStringLiteral("Очистка УСД не завершена: приложите УСД к считывателю и нажмите «Очистить "
                   "УСД», чтобы завершить ее.");
// The download's clearing failed after every event had been stored.
inline const QString AllEventsStored = QStringLiteral("Все события сохранены в хранилище данных. ");
// Shown after AllEventsStored, whose trailing space joins the two sentences.
inline const QString NotCleared =
    QStringLiteral("УСД не очищено: нажмите «Очистить УСД», чтобы очистить его.");
inline const QString StoredClearingUnfinished =
    QStringLiteral("Операция завершена: события сохранены, очистка УСД не завершена");
inline const QString StoredNotCleared =
    QStringLiteral("Операция завершена: события сохранены, УСД не очищено");

// The searches.
inline const QString SearchLine = QStringLiteral("Поиск : ");
// Logged by the searches' run when page 0 or any later page fails to read.
inline const QString SearchReadError = QStringLiteral("Ошибка чтения памяти УСД");
inline const QString ErdSearch = QStringLiteral("Поиск новых ПРС");
inline const QString ErdSearchCaption = QStringLiteral("Поиск новых ПРС");
inline const QString ErdSearchStep = QStringLiteral("Поиск новых Приборов регистрации событий");
// MarkSearch and MarkSearchStep hold the same words; each is its own constant because Search
// refers to each of them separately.
inline const QString MarkSearch = QStringLiteral("Поиск новых Электронных меток");
inline const QString MarkSearchCaption = QStringLiteral("Поиск новых меток");
inline const QString MarkSearchStep = QStringLiteral("Поиск новых Электронных меток");

// "Найдено n, добавлено a, ошибок e"
inline QString counts(int found, int added, int errors) {
    // Each arg with an int fills the lowest remaining marker in turn: counts(5, 2, 0) fills %1
    // with 5, %2 with 2 and %3 with 0.
    return QStringLiteral("Найдено %1, добавлено %2, ошибок %3").arg(found).arg(added).arg(errors);
}

} // namespace kordan::dsd::text
