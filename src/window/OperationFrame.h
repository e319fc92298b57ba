#pragma once

#include <QList>
#include <QPointer>

class QTimer;
class QWidget;

namespace kordan {

class OperationLog;
class Progress;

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
    QPointer<QTimer> poll_;
    bool pollWasActive_;
    Progress& progress_;
};

} // namespace kordan
