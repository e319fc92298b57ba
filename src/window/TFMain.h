#pragma once

#include "app/ProgramState.h"
#include "link/Reader.h"
#include "window/Outside.h"
#include "window/admin/AdminControls.h"
#include "window/clock/ClockControls.h"
#include "window/dsd/DsdControls.h"
#include "window/erd/ErdControls.h"
#include "window/events/EventsControls.h"
#include "window/link/BottomPanelControls.h"
#include "window/marks/MarksControls.h"

#include <QMainWindow>

class QFileDialog;
class QPrintDialog;
class QTabWidget;
class QTableView;
class QTimer;

namespace kordan {

class CentralLink;
class OperationLog;
class PaintBox;
class Prompt;

namespace dsd {
class DeviceDsdMemory;
}
namespace reports {
class ReportTable;
struct ReportSettings;
} // namespace reports
namespace store {
class Register;
class StoreRecovery;
struct OperationContext;
} // namespace store
namespace window {
class RoundsPage;
}

// The main window. Its handlers keep the names of the events they handle. Each tab has a
// folder of its own under src/window with its controls, their layout and its handlers, and
// keeps their logic in its core; the controls are the tabs' own structs, gathered here so that
// the handlers address every control by its name.
class TFMain : public QMainWindow,
               public window::BottomPanelControls,
               public window::ClockControls,
               public window::DsdControls,
               public window::MarksControls,
               public window::ErdControls,
               public window::EventsControls,
               public window::AdminControls {
    Q_OBJECT
public:
    // outside: the clock, dialogs, programs and folders the window works with.
    TFMain(ProgramState& state, Prompt& prompt, window::Outside outside, QWidget* parent = nullptr);
    ~TFMain() override;

    // The window (TFMain.cpp)
    void FormCreate();
    void FormActivate();
    void FormClose();
    void FormResize();
    void BInfoClick();
    void BHelpClick();

    // The reader's link steps on the status line (link/MainLink.cpp)
    bool DoSession();
    bool DoSetup();
    bool DoReset();
    void ShowErrorStatus(int16_t Group, int16_t Number);
    // The presence poll and the port (link/MainPoll.cpp, link/MainPort.cpp)
    void TmrTimer();
    void BPortClick();
    void FindPorts();

    // The SynchroClock tab (clock/)
    void BStartClockClick();
    void BFindERDClick();
    void BClear1994Click();
    void DrawClock(PaintBox* Box, const QDateTime& Time);

    // The DSD tab (dsd/)
    void BRead1996Click();
    void BFindERDDSDClick();
    void BFindMarksClick();
    void BClear1996Click();

    // The store (store/MainStore.cpp)
    bool OpenBase(bool mainStore);
    void ClearGrid();

    // The marks and ERD tabs (marks/, erd/; BDelMarkClick serves both delete buttons)
    void ASGMarksDblClickCell(int row, int col);
    void ASGERDDblClickCell(int row, int col);
    void BDelMarkClick(QToolButton* sender);
    void BAddMarkClick();
    void BGoToMarkClick();
    void ASGMarksResize();
    void ASGERDResize();

    // The events tab (events/)
    bool CheckParamsForSelect();
    void RBSelectERDAllClick();
    void RBSelectERDOneClick();
    void RBSelect3DaysClick();
    void RBSelectPeriodClick();
    void CBSelectERDChange();
    void DTP1Change();
    void DTP2Change();
    void BGetSelectClick();

    // The administration tab (admin/)
    void RBDefPathDBClick();
    void RBSetPathDBClick();
    void BSetPathDBClick();
    void InfoDB(const QString& path);
    bool CheckParamsForDelete();
    void RBDelEventsAllClick();
    void RBDelEventsDateClick();
    void DTP3Change();
    void DTP4Change();
    void BDelEventsClick();
    void DTP5Change();
    void BToArchiveClick();
    void BFromArchiveClick();

    // Printing and export (reports/MainReports.cpp); widths in tenths of a millimetre
    void BPrnMarkClick();
    void BPrnERDClick();
    void BPrnSelectClick();
    void BExptMarkClick();
    void BExptERDClick();
    void BExptSelectClick();
    void ASGMarksPrintSetColumnWidth(int column, int& width);
    void ASGERDPrintSetColumnWidth(int column, int& width);
    void ASGEventsPrintSetColumnWidth(int column, int& width);
    void ExportToFile(QTableView* grid);

    ProgramState& S;
    Prompt& prompt;
    QTabWidget* PCView = nullptr;
    QTimer* Tmr = nullptr;
    // The printer dialog, made at the first print, and the save dialog.
    QPrintDialog* PrnDlg = nullptr;
    QFileDialog* SvDlg = nullptr;

    // ---- The program's own additions ----
    // The reader: the adapter library (the serial adapter driver in the program, a virtual
    // bus in tests), the session and the device on the reader.
    link::Reader& reader() { return reader_; }
    // Applies what the port dialog holds after the user confirmed it.
    void applyPortChoice();
    void closeBase();
    // Tries again what the open store lacks; busyWaitMs: how long to wait for a lock. True
    // when nothing is lacking.
    bool retryStore(int busyWaitMs = 0);
    // Before an operation that writes the store: true when it may; otherwise the cause is
    // in the log under title, and the operation is not run.
    bool storeWritable(OperationLog& log, const QString& title);
    store::StoreRecovery& storeRecovery() { return *recovery_; }
    // What an operation works with: the store as it stands, both registers, the log, the wait
    // window (when there is one) and the PC clock.
    store::OperationContext operationContext(OperationLog& log);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The window manager's frame shows up after the window is shown: the size rule follows.
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const window::Outside outside_;
    link::Reader reader_{S};
    store::StoreRecovery* recovery_ = nullptr;
    CentralLink* central_ = nullptr;
    window::RoundsPage* roundsPage_ = nullptr;
    // A close asked for while an operation ran; carried out when it has ended.
    bool closeDeferred_ = false;

    // Layout: each tab's in its folder
    QWidget* addPage(const char* name, const QString& caption);
    void buildBottomPanel();
    void buildClockPage();
    void buildDsdPage();
    void buildMarksPage();
    void buildErdPage();
    void buildEventsPage();
    void buildRoundsPage();
    void buildAdminPage();
    void connectDsdPage();
    void connectReports();
    void placeClockPanel();
    // The height of a clock box whose face has the given radius.
    int clockBoxHeight(int radius) const;
    // What the window manager's frame adds to the client area.
    QSize windowFrame() const;
    void closeIfDeferred();

    // The status line: what link steps said, in red for failures.
    void showLinkStatus(const link::LinkStatus& shown);
    bool showLinkStep(const link::LinkStep& step); // step.ok
    void setPortStatusRed(bool red);

    // The DSD operations run with the reader's library on the open main store.
    bool dsdReady() const;
    dsd::DeviceDsdMemory dsdMemory();

    // At start-up, before the store opens: the files that a crash left half made (archives of
    // an unload, DSD images) are named or removed.
    void tidyLeftovers();
    // The ERD list and the register buttons follow the registers.
    void registerChanged(store::Register* reg, int change, int row);
    void fillErdList();

    void printGrid(QTableView* grid);
    void printTable(const reports::ReportTable& table, const reports::ReportSettings& settings);
    void exportTable(const reports::ReportTable& table, const reports::ReportSettings& settings);

    // The central store (central/): made at start; it sends only when kordan.ini names a
    // server. Follows the main store as it opens and closes; woken after each operation that
    // adds to it.
    void centralStart();
    void centralFollow(bool open = true);
    void centralWake();
};

} // namespace kordan
