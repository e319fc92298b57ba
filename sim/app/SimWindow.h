#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace kordan::sim {

class ReaderSim;
class SwapTimer;

// The simulator's window: the devices of the scenario; put one on the reader or take it off,
// as a person touches a real reader.
class SimWindow : public QWidget {
    Q_OBJECT
public:
    SimWindow(ReaderSim& reader, SwapTimer& swaps, const QString& link, QWidget* parent = nullptr);

    // Shows what lies on the reader now (after commands from outside too).
    void refresh();

private:
    void placeSelected();
    void liftDevice();

    ReaderSim& reader_;
    SwapTimer& swaps_;
    QListWidget* list_;
    QPushButton* place_;
    QPushButton* lift_;
    QLabel* status_;
};

} // namespace kordan::sim
