/*
 * Checks OperationFrame, the scope guard an operation runs under. While a frame lives, the tab's
 * poll timer is stopped, the given controls are disabled and the log is emptied. When the frame is
 * destroyed, by a normal return or by an exception, a poll that was running is started again and
 * the wait window is hidden.
 */
#include "window/OperationFrame.h"

#include "window/RichTextLog.h"
#include "window/TFWait.h"

#include <QCheckBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kordan {
namespace {

// The widgets of one tab that a frame acts on. log is built over edit, so edit must be declared
// before it and be constructed first.
struct Tab {
    QTimer poll;
    QToolButton button;
    QCheckBox option;
    QTextEdit edit;
    RichTextLog log{&edit};
    TFWait wait;
};

TEST(OperationFrame, StopsThePollForTheRunAndRestoresItOnEveryExit) {
    Tab t;
    t.poll.start(800);
    t.log.line("report of the last operation");

    auto operation = [&](bool fail) {
        OperationFrame frame(&t.poll, {&t.button, &t.option}, t.log, t.wait);
        EXPECT_FALSE(t.poll.isActive());
        EXPECT_FALSE(t.button.isEnabled());
        EXPECT_FALSE(t.option.isEnabled());
        EXPECT_EQ(t.log.lineCount(), 0);
        t.wait.start("caption", "step", 2);
        t.wait.advance();
        if (fail)
            throw std::runtime_error("device lifted");
    };

    operation(false);
    EXPECT_TRUE(t.poll.isActive());
    EXPECT_FALSE(t.wait.isVisible());
    EXPECT_FALSE(t.button.isEnabled()); // the next poll tick enables them

    EXPECT_THROW(operation(true), std::runtime_error);
    EXPECT_TRUE(t.poll.isActive());
    EXPECT_FALSE(t.wait.isVisible());
}

// A frame never starts a poll that was not running when the frame was made.
TEST(OperationFrame, APollThatWasOffStaysOff) {
    Tab t;
    { OperationFrame frame(&t.poll, {&t.button}, t.log, t.wait); }
    EXPECT_FALSE(t.poll.isActive());
}

} // namespace
} // namespace kordan
