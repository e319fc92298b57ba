/*
 * Checks RichTextLog, which writes operation reports into a QTextEdit as lines of formatted runs.
 * title and finalLine make bold lines, line starts a plain line, append adds coloured text to the
 * last line or to a line given by index, and errorLine writes a whole red line. runs() reads the
 * document back block by block and fragment by fragment, so neighbouring text of the same format
 * comes back as one run. The last test checks that the main window's two logs reject typing and
 * pasting.
 */
#include "app/ProgramState.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WidgetLookup.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace kordan {
namespace {

// One run of equal format as the log shows it.
struct LogRun {
    QString text;
    bool bold;
    QColor colour;
    // Two runs match only when text, boldness and colour all agree, so a test fails on a run that
    // was wrongly split or merged as well as on a wrong format.
    bool operator==(const LogRun& o) const {
        return text == o.text && bold == o.bold && colour == o.colour;
    }
};

// Lets gtest print a run in failure messages as its quoted text, bold flag and colour name.
std::ostream& operator<<(std::ostream& os, const LogRun& r) {
    return os << '"' << r.text.toStdString() << "\" bold=" << r.bold << " "
              << r.colour.name().toStdString();
}

// Every line of the log as its runs.
std::vector<std::vector<LogRun>> runs(QTextEdit& edit) {
    std::vector<std::vector<LogRun>> lines;
    // Each block is one log line, and each fragment is a longest stretch of a single character
    // format inside that line.
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        std::vector<LogRun> line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            // Bold means any weight from QFont::Bold upward; the colour is that of the foreground
            // brush.
            line.push_back({f.text(), f.charFormat().fontWeight() >= QFont::Bold,
                            f.charFormat().foreground().color()});
        }
        lines.push_back(line);
    }
    return lines;
}

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

TEST(OperationLog, TitleStepsAppendedResultsAndFinalLine) {
    QTextEdit edit;
    RichTextLog log(&edit);
    // A spacing of 1.25 must appear as a proportional line height of 125 on every block, which the
    // loop at the end checks.
    log.setLineSpacing(1.25);
    const QColor def = edit.palette().color(QPalette::Text);

    log.clear();
    log.title("Загрузка данных");
    log.line("Чтение : ");
    log.append("Выполнено", LogColour::Blue);
    log.line("\tСохранено событий : ");
    // Default-coloured text has the same format as the plain start of the line, so it merges into
    // a single run, as lines[2] expects.
    log.append("12", LogColour::Default);
    log.line("Очистка : ");
    log.append("Ошибка", LogColour::Red);
    log.errorLine("Нет устройства");
    // Index 1 is the second line, so the blue text goes after the blue word there rather than onto
    // the last line, and it merges with that word into one run.
    log.append(" (повтор)", LogColour::Blue, 1); // an earlier line
    // A plain line written after red output starts again in the default colour.
    log.line("после цвета");
    log.finalLine("Операция завершена с ошибкой");

    auto lines = runs(edit);
    // Seven lines: the title, three step lines, the error line, the plain line and the final line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(log.lineCount(), 7);
    EXPECT_EQ(lines[0], (std::vector<LogRun>{{"Загрузка данных", true, def}}));
    EXPECT_EQ(lines[1], (std::vector<LogRun>{{"Чтение : ", false, def},
                                             {"Выполнено (повтор)", false, Blue}}));
    EXPECT_EQ(lines[2], (std::vector<LogRun>{{"\tСохранено событий : 12", false, def}}));
    EXPECT_EQ(lines[3], (std::vector<LogRun>{{"Очистка : ", false, def}, {"Ошибка", false, Red}}));
    EXPECT_EQ(lines[4], (std::vector<LogRun>{{"Нет устройства", false, Red}}));
    EXPECT_EQ(lines[5], (std::vector<LogRun>{{"после цвета", false, def}}));
    EXPECT_EQ(lines[6], (std::vector<LogRun>{{"Операция завершена с ошибкой", true, def}}));

    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), 125.0);
    }
}

TEST(OperationLog, ASecondReportReplacesTheFirst) {
    QTextEdit edit;
    RichTextLog log(&edit);
    log.clear();
    log.title("Первая");
    log.line("шаг : ");
    log.append("Ошибка", LogColour::Red);
    // clear drops the whole first report, so only the new title remains.
    log.clear();
    log.title("Вторая");
    EXPECT_EQ(edit.toPlainText(), "Вторая");
    EXPECT_EQ(log.lineCount(), 1);
}

TEST(OperationLog, DefaultColourIsTheLogsTextColourAtClear) {
    QTextEdit edit;
    QPalette pal = edit.palette();
    // The palette is changed before clear, which reads it; Default after Red must return to this
    // custom text colour, not the stock one.
    pal.setColor(QPalette::Text, QColor(10, 20, 30));
    edit.setPalette(pal);
    RichTextLog log(&edit);
    log.clear();
    log.line("a : ");
    log.append("b", LogColour::Red);
    log.append("c", LogColour::Default);
    auto lines = runs(edit);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<LogRun>{{"a : ", false, QColor(10, 20, 30)},
                                             {"b", false, Red},
                                             {"c", false, QColor(10, 20, 30)}}));
}

// The operation logs of the program take no typing and no pasting from the user.
TEST(OperationLog, TheUserCannotChangeTheLogs) {
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet windows(state, prompt, dir.path());
    // Both logs go through the same steps. A line is written through the log, then typed keys, a
    // backspace and a paste are aimed at its edit, and only the written line may remain.
    for (auto [edit, log] :
         {std::pair{test::widget<QTextEdit>(FMain, "RELogClock"), FMain->LogClock.get()},
          std::pair{test::widget<QTextEdit>(FMain, "RELogDSD"), FMain->LogDSD.get()}}) {
        log->line("report");
        edit->setFocus();
        QTest::keyClicks(edit, "typed");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText("pasted");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText(), "report") << edit->objectName().toStdString();
    }
}

} // namespace
} // namespace kordan
