#pragma once

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTextEdit;
class QToolButton;
class QWidget;

namespace kordan {
class RichTextLog;
}

namespace kordan::window {

// The DSD tab: the operation buttons, the download options and the log. Built in
// DsdLayout.cpp; the main window's handlers address them by name.
struct DsdControls {
    QWidget* TSDSD = nullptr;
    QLabel* LDSDNotPlug = nullptr;
    QWidget* PanelDSD = nullptr;
    QToolButton* BRead1996 = nullptr;
    QToolButton* BFindERDDSD = nullptr;
    QToolButton* BFindMarks = nullptr;
    QToolButton* BClear1996 = nullptr;
    QGroupBox* GBReadSettingsDSD = nullptr;
    QCheckBox* CBAutoFindERDDSD = nullptr;
    QCheckBox* CBAutoFindMarks = nullptr;
    QCheckBox* CBAutoClear1996 = nullptr;
    QGroupBox* GBLogDSD = nullptr;
    QTextEdit* RELogDSD = nullptr;
    // The operation log over RELogDSD.
    std::unique_ptr<RichTextLog> LogDSD;
};

} // namespace kordan::window
