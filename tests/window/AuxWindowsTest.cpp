/*
 * Exercises the edit, about, wait and port windows through their public widgets, the keyboard and
 * their modal loops. Each modal exec is driven by a zero-delay QTimer::singleShot. Its callback
 * runs once the dialog's own event loop has started, so it can type and click while exec waits.
 * The wait-window cases run each broken progress rule against both TFWait and RecordingProgress
 * under a ProgressRuleBreaks, which collects the reports instead of failing the test.
 */
#include "support/RecordingProgress.h"
#include "window/TFAbout.h"
#include "window/TFEdit.h"
#include "window/TFWait.h"
#include "window/link/TFPort.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kordan {
namespace {

TEST(EditWindow, SaveOnlyAfterTheTextChanged) {
    TFEdit edit;
    edit.E1->setText("0000AB12");
    edit.E2->setText("Проходная");
    edit.prepare();
    // After prepare with no change the save button is off, and the number field cannot be edited
    // at all.
    EXPECT_FALSE(edit.NxBApply->isEnabled());
    EXPECT_FALSE(edit.E1->isEnabled());

    edit.show();
    // Typing a letter and erasing it brings back the old text, yet the save button stays on: any
    // edit enables it, not only a difference from the prepared text.
    QTest::keyClick(edit.E2, Qt::Key_End);
    QTest::keyClick(edit.E2, Qt::Key_A);
    QTest::keyClick(edit.E2, Qt::Key_Backspace);
    EXPECT_EQ(edit.E2->text(), QString::fromUtf8("Проходная"));
    EXPECT_TRUE(edit.NxBApply->isEnabled());

    // Prepared again for the next row: disabled again.
    edit.prepare();
    EXPECT_FALSE(edit.NxBApply->isEnabled());
}

TEST(EditWindow, FieldsStartAfterTheTitles) {
    TFEdit edit;
    edit.L1->setText(QString::fromUtf8("Номер метки:"));
    edit.L2->setText(QString::fromUtf8("Место крепления электронной метки:"));
    edit.prepare();
    // Each field must begin to the right of its title, even with titles as long as these.
    EXPECT_GT(edit.E1->x(), edit.L1->geometry().right());
    EXPECT_GT(edit.E2->x(), edit.L2->geometry().right());
    EXPECT_EQ(edit.E2->geometry().right(), 536); // the right edge stays
}

TEST(EditWindow, ResultOfTheButtons) {
    TFEdit edit;
    edit.prepare();
    // The callback runs inside exec's loop. Typing one character enables the button, so the click
    // ends exec with Accepted.
    QTimer::singleShot(0, &edit, [&] {
        QTest::keyClicks(edit.E2, "x");
        edit.NxBApply->click();
    });
    EXPECT_EQ(edit.exec(), QDialog::Accepted);
    // The same dialog is opened a second time, and Cancel ends it with Rejected.
    QTimer::singleShot(0, &edit, [&] { edit.NxBCancel->click(); });
    EXPECT_EQ(edit.exec(), QDialog::Rejected);
    EXPECT_EQ(edit.windowTitle(), QString::fromUtf8("Редактирование данных"));
}

// Enter presses "Сохранить" once there is something to save; before that it does nothing.
TEST(EditWindow, EnterSaves) {
    TFEdit edit;
    edit.E2->setText(QString::fromUtf8("Проходная"));
    edit.prepare();
    bool closedUnchanged = true;
    QTimer::singleShot(0, &edit, [&] {
        // Return with nothing changed must leave the dialog open. closedUnchanged becomes false
        // only if the dialog is still visible.
        QTest::keyClick(edit.E2, Qt::Key_Return);
        closedUnchanged = !edit.isVisible();
        QTest::keyClick(edit.E2, Qt::Key_End);
        QTest::keyClicks(edit.E2, "2");
        // The keypad Enter key is checked as well as Return.
        QTest::keyClick(edit.E2, Qt::Key_Enter);
    });
    EXPECT_EQ(edit.exec(), QDialog::Accepted);
    EXPECT_FALSE(closedUnchanged);
    EXPECT_EQ(edit.E2->text(), QString::fromUtf8("Проходная2"));
}

TEST(AboutWindow, EnterCloses) {
    TFAbout about;
    // Return sent to the about box itself must close it with Accepted.
    QTimer::singleShot(0, &about, [&] { QTest::keyClick(&about, Qt::Key_Return); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST(WaitWindow, Protocol) {
    TFWait wait;
    // With a maximum of 3, advance() then advance(2) lands exactly on the end (0 + 1 + 2 = 3),
    // which breaks no rule.
    wait.start(QString::fromUtf8("Загрузка"), QString::fromUtf8("Чтение страниц"), 3);
    EXPECT_TRUE(wait.isVisible());
    EXPECT_FALSE(wait.isModal());
    EXPECT_EQ(wait.windowTitle(), QString::fromUtf8("Загрузка"));
    EXPECT_EQ(wait.PBShow->value(), 0);
    EXPECT_EQ(wait.PBShow->maximum(), 3);
    wait.advance();
    wait.advance(2);
    EXPECT_EQ(wait.PBShow->value(), 3);
    wait.setStep(QString::fromUtf8("Запись"));
    EXPECT_EQ(wait.LIteration->text(), QString::fromUtf8("Запись"));
    EXPECT_EQ(wait.Label2->text(), QString::fromUtf8("Пожалуйста, подождите..."));
    wait.close(); // the user cannot close it
    EXPECT_TRUE(wait.isVisible());
    wait.finish();
    EXPECT_FALSE(wait.isVisible());
    // finish hides the window but leaves the bar at its last value.
    EXPECT_EQ(wait.PBShow->value(), 3);
}

// A broken progress rule is reported (the tests fail on it) and the bar held in range.
TEST(WaitWindow, BrokenProgressRulesAreReportedAndHeldInRange) {
    struct Case {
        const char* name;
        int maximum;
        std::function<void(Progress&)> act;
        int value; // the bar's value after the act
    };
    // The cases with a maximum of 0 get their break from start itself, since a bar shown without
    // steps is already broken.
    const Case cases[] = {
        {"advance past the end", 3, [](Progress& p) { p.advance(4); }, 3},
        {"position past the end", 3, [](Progress& p) { p.setPosition(5); }, 3},
        {"negative position", 3, [](Progress& p) { p.setPosition(-1); }, 0},
        {"maximum below the position", 3,
         [](Progress& p) {
             // Putting the position at 3 first makes the maximum of 2 fall below it. The bar is
             // expected to be held at 2.
             p.setPosition(3);
             p.setMaximum(2);
         },
         2},
        {"shown without steps", 0, [](Progress&) {}, 0},
        {"advanced without steps", 0, [](Progress& p) { p.advance(); }, 0},
        {"maximum set to 0", 3, [](Progress& p) { p.setMaximum(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ProgressRuleBreaks for each case makes every case show its own break. Its
        // destructor puts back the previous handler before the next case.
        test::ProgressRuleBreaks wrong;
        TFWait wait;
        wait.start(QString::fromUtf8("Загрузка"), QString(), c.maximum);
        c.act(wait);
        EXPECT_FALSE(wrong.breaks.isEmpty());
        EXPECT_EQ(wait.PBShow->value(), c.value);
        wait.finish();

        // The same act is replayed on RecordingProgress, so the recorder is held to the same rules
        // as the wait window.
        test::ProgressRuleBreaks recorded;
        test::RecordingProgress recorder;
        recorder.start(QString::fromUtf8("Загрузка"), QString(), c.maximum);
        c.act(recorder);
        EXPECT_FALSE(recorded.breaks.isEmpty()) << "the recorder checks the same rules";
    }
    // Within the rules nothing is reported.
    test::ProgressRuleBreaks wrong;
    TFWait wait;
    wait.start(QString::fromUtf8("Загрузка"), QString(), 2);
    wait.setPosition(2);
    wait.setMaximum(4);
    wait.advance(2);
    wait.setPosition(0);
    EXPECT_TRUE(wrong.breaks.isEmpty()) << wrong.breaks.join("; ").toStdString();
    wait.finish();
}

TEST(PortDialog, ApplyOnlyForPortsOneToSixteen) {
    TFPort port;
    // Choosing the manual port enables the port number field.
    port.check(port.RBHandle);
    EXPECT_TRUE(port.EPortIndex->isEnabled());
    struct Case {
        const char* text;
        bool apply;
    };
    // Example: "16" enables Apply and "17" does not. Text that is empty, negative or not a number
    // also keeps Apply off.
    for (Case c : {Case{"1", true}, Case{"16", true}, Case{"0", false}, Case{"17", false},
                   Case{"abc", false}, Case{"", false}, Case{"-3", false}}) {
        port.EPortIndex->setText(c.text);
        EXPECT_EQ(port.BApply->isEnabled(), c.apply) << c.text;
    }
    // The off and automatic choices need no number, so Apply is on even with "-3" left in the
    // field from the last case.
    port.check(port.RBPortOff);
    EXPECT_FALSE(port.EPortIndex->isEnabled());
    EXPECT_TRUE(port.BApply->isEnabled());
    port.check(port.RBAuto);
    EXPECT_TRUE(port.BApply->isEnabled());
}

} // namespace
} // namespace kordan
