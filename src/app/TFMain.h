#pragma once

#include "app/ProgramState.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace kordan {

class PaintBox;
class Prompt;
class RichTextLog;

// The main window. Its handlers keep the names of the events they handle; each subsystem
// defines its own handlers in a file of its folder and keeps their logic in its core.
class TFMain : public QMainWindow {
    Q_OBJECT
public:
    // programDir stands in for the folder of the program file (tests give a scratch folder).
    TFMain(ProgramState& state, Prompt& prompt, const QString& programDir = {},
           QWidget* parent = nullptr);
    ~TFMain() override;

    // Lifecycle
    void FormCreate();
    void FormActivate();
    void FormClose();
    void FormResize();

    // Bottom panel
    void BInfoClick();
    void BHelpClick();

    // Clock faces
    void DrawClock(PaintBox* Box, const QDateTime& Time);

    // Steps that other subsystems provide: port detection, opening and closing the store,
    // and the choice of the other store.
    void FindPorts();
    void OpenBase(bool mainStore);
    void CloseBase();
    void RBSetPathDBClick();

    ProgramState& S;
    Prompt& prompt;

    // Bottom panel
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

    // Pages
    QTabWidget* PCView = nullptr;
    QWidget* TSClock = nullptr;
    QWidget* TSDSD = nullptr;
    QWidget* TSMarks = nullptr;
    QWidget* TSERD = nullptr;
    QWidget* TSEvents = nullptr;
    QWidget* TSAdminDB = nullptr;

    // SynchroClock page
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

    // DSD page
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

    // Events page
    QDateEdit* DTP1 = nullptr;
    QDateEdit* DTP2 = nullptr;
    QRadioButton* RBGroupByNumber = nullptr;
    QRadioButton* RBGroupByLocation = nullptr;

    // Storage administration page
    QRadioButton* RBDefPathDB = nullptr;
    QRadioButton* RBSetPathDB = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* LPathDB = nullptr;
    QDateEdit* DTP3 = nullptr;
    QDateEdit* DTP4 = nullptr;
    QDateEdit* DTP5 = nullptr;
    QDateEdit* DTP6 = nullptr;

    // Without a window
    QTimer* Tmr = nullptr;

    // The operation logs over RELogClock and RELogDSD.
    std::unique_ptr<RichTextLog> LogClock;
    std::unique_ptr<RichTextLog> LogDSD;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString programDir_;
    void buildBottomPanel();
    void buildClockPage();
    void buildDsdPage();
    void buildMarksPage();
    void buildErdPage();
    void buildEventsPage();
    void buildAdminPage();
    QWidget* addPage(const char* name, const QString& caption);
    void placeClockPanel();
};

} // namespace kordan
