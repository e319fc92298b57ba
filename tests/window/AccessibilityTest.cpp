// What a screen reader hears of the main window: captions and current texts, never the
// program's internal names.
#include "app/ProgramState.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QAccessible>
#include <QLabel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

QString heard(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QString("<none>");
}

TEST(Accessibility, ValueLabelsAreHeardAsTheyReadAndNoCodeNamesAreHeard) {
    test::TempDir dir;
    ProgramState state;
    test::RecordingPrompt prompt;
    WindowSet windows(state, prompt, dir.path());
    // The status label is given a text first, to show that its accessible name follows the label's
    // current text.
    test::widget<QLabel>(FMain, "LPortStatus")
        ->setText(QString::fromUtf8("Подключено устройство  DS1996 [67 0000003C4D5E 0C]"));
    EXPECT_EQ(heard(test::widget<QLabel>(FMain, "LPortStatus")),
              test::widget<QLabel>(FMain, "LPortStatus")->text());
    test::widget<QLabel>(FMain, "LPortName")->setText("COM16");
    EXPECT_EQ(heard(test::widget<QLabel>(FMain, "LPortName")), "COM16");
    // Widgets without visible text are expected to be heard by a caption.
    EXPECT_EQ(heard(test::widget<QTextEdit>(FMain, "RELogDSD")),
              QString::fromUtf8("Журнал операций"));
    EXPECT_EQ(heard(test::widget<QTableView>(FMain, "ASGMarks")),
              QString::fromUtf8("Электронные метки"));
    EXPECT_EQ(heard(test::widget<QToolButton>(FMain, "BRead1996")), QString::fromUtf8("Загрузить"));

    // No widget of the window is heard under its code name.
    for (QWidget* w : FMain->findChildren<QWidget*>()) {
        // Unnamed widgets are skipped: an empty object name would match an empty accessible name
        // without leaking anything.
        if (w->objectName().isEmpty())
            continue;
        // The object name goes into the failure message, so the message says which widget was
        // heard under its code name.
        EXPECT_NE(heard(w), w->objectName()) << w->objectName().toStdString();
    }
}

} // namespace
} // namespace kordan
