#pragma once

#include <QObject>
#include <QTimer>

namespace kordan::sim {

class ReaderSim;

// Finishes the reader's swaps on the event loop: when a device is pending, a timer puts it on
// the reader at the end of the pause, so nothing waits and the window stays alive.
class SwapTimer : public QObject {
    Q_OBJECT
public:
    explicit SwapTimer(ReaderSim& reader, QObject* parent = nullptr);

    // Call after ReaderSim::place(): arms the timer while a device is pending.
    void watch();

signals:
    // The pending device lies on the reader now.
    void settled();

private:
    void check();

    ReaderSim& reader_;
    QTimer timer_;
};

} // namespace kordan::sim
