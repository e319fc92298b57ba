#pragma once

class QFrame;
class QLabel;
class QToolButton;

namespace kordan::window {

// The bottom panel under the tabs: the port, its state, the device on the reader, the about
// and help buttons. Built in BottomPanelLayout.cpp; the main window's handlers address them by
// name.
struct BottomPanelControls {
    QFrame* PPlug = nullptr;
    QToolButton* BPort = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LPortName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LPortStatus = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LDevice = nullptr;
    QToolButton* BInfo = nullptr;
    QToolButton* BHelp = nullptr;
};

} // namespace kordan::window
