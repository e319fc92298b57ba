#pragma once

#include <QList>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

namespace kordan {

class OperationLog;
class Progress;

// Marks an operation as running for its lifetime. Operations let window events run (to paint
// their progress), so a close of the main window can arrive in the middle of one; the window
// defers it until no operation runs. When the last one ends, the hook runs.
class RunningOperation {
public:
    RunningOperation();
    ~RunningOperation();
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

    static int count();
    // Called (from the destructor) each time the count drops to 0; empty: nothing.
    static void setEndedHook(std::function<void()> hook);
};

// The frame of a device operation, held for the operation's whole run: the poll stops, the
// operation's own controls are disabled and its log is cleared; on every way out the
// progress window closes and the poll starts again. The controls stay disabled: the next
// poll tick sets them by the device's new state.
class OperationFrame {
public:
    OperationFrame(QTimer* poll, const QList<QWidget*>& controls, OperationLog& log,
                   Progress& progress);
    ~OperationFrame();
    OperationFrame(const OperationFrame&) = delete;
    OperationFrame& operator=(const OperationFrame&) = delete;

private:
    RunningOperation running_;
    QPointer<QTimer> poll_;
    bool pollWasActive_;
    Progress& progress_;
};

} // namespace kordan
