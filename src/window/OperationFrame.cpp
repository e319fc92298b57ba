/*
 * Keeps a count, shared by the whole program, of running operations, and runs a stored hook each
 * time that count falls back to zero. Also implements the frame that an operation holds. On
 * construction the frame stops the poll timer, noting whether it was active, disables the given
 * controls and clears the log. On destruction it finishes the progress, then restarts the poll
 * only if it had been active. The RunningOperation member is destroyed after that body, so the
 * ended hook sees the poll already restarted.
 */
#include "window/OperationFrame.h"

#include "app/OperationLog.h"
#include "app/Progress.h"

#include <QTimer>
#include <QWidget>

namespace kordan {

namespace {
int running = 0;
std::function<void()>& endedHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

RunningOperation::RunningOperation() {
    ++running;
}

RunningOperation::~RunningOperation() {
    // The hook fires only on the step that brings the count to zero, and only if it is set.
    if (--running == 0 && endedHook())
        endedHook()();
}

int RunningOperation::count() {
    return running;
}

void RunningOperation::setEndedHook(std::function<void()> hook) {
    endedHook() = std::move(hook);
}

OperationFrame::OperationFrame(QTimer* poll, const QList<QWidget*>& controls, OperationLog& log,
                               Progress& progress)
    : poll_(poll), pollWasActive_(poll && poll->isActive()), progress_(progress) {
    if (poll_)
        poll_->stop();
    for (QWidget* w : controls)
        w->setEnabled(false);
    log.clear();
}

OperationFrame::~OperationFrame() {
    progress_.finish();
    // A poll switched off (no port) stays off.
    if (poll_ && pollWasActive_)
        poll_->start();
}

} // namespace kordan
