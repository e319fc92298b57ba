#pragma once

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QTextEdit;
class QToolButton;
class QWidget;

namespace kordan {
class PaintBox;
class RichTextLog;
} // namespace kordan

namespace kordan::window {

// The SynchroClock tab: the counters, the operation buttons, the two clock faces, the log and
// the options. Built in ClockLayout.cpp; the main window's handlers address them by name.
struct ClockControls {
    QWidget* TSClock = nullptr;
    QLabel* LClockNotPlug = nullptr;
    QWidget* PanelClock = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* LTouchCount = nullptr;
    QLabel* Label8 = nullptr;
    QProgressBar* PrgrssMemClock = nullptr;
    QToolButton* BStartClock = nullptr;
    QToolButton* BFindERD = nullptr;
    QToolButton* BClear1994 = nullptr;
    QGroupBox* GBDTClock = nullptr;
    PaintBox* PntBx1 = nullptr;
    QLabel* LDTClock = nullptr;
    QGroupBox* GBDTPC = nullptr;
    PaintBox* PntBx2 = nullptr;
    QLabel* LDTPC = nullptr;
    QGroupBox* GBLogClock = nullptr;
    QTextEdit* RELogClock = nullptr;
    QGroupBox* GBSynchParams = nullptr;
    QCheckBox* CBAutoFindERD = nullptr;
    QCheckBox* CBAutoClear1994 = nullptr;
    QCheckBox* CBResetERD = nullptr;
    // The operation log over RELogClock.
    std::unique_ptr<RichTextLog> LogClock;
};

} // namespace kordan::window
