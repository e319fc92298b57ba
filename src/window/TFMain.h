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

#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileDialog;
class QFrame;
class QPrintDialog;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace kordan {

namespace link {
class PortMap;
} // namespace link
namespace dsd {
class DeviceDsdMemory;
}

class CentralLink;
class OperationLog;
class PaintBox;
class Prompt;
class RichTextLog;

namespace reports {
class ReportTable;
struct ReportSettings;
} // namespace reports
namespace window {
class RoundsPage;
}

namespace store {
class EventTable;
class Register;
class SearchBar;
enum class StoreLack;
struct OperationContext;
} // namespace store

// The main window. Its handlers keep the names of the events they handle; each tab has a
// folder of its own under src/window with its controls, their layout and its handlers, and
// keeps their logic in its core. The controls are the tabs' own structs, gathered here so that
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
    bool OpenBase(bool mainStore);
    void CloseBase();
    void RBSetPathDBClick();

    // ---- 1-Wire link: the reader's steps shown on the status line (MainLink.cpp) ----
    // The reader: the adapter library (the serial adapter driver in the program, a virtual
    // bus in tests), the session and the device on the reader.
    link::Reader& reader() { return reader_; }
    bool DoSession();
    bool DoSetup();
    bool DoReset();
    void ShowErrorStatus(int16_t Group, int16_t Number);
    // LPortStatus in red (failures) or in the window text colour.
    void SetPortStatusRed(bool red);

    // ---- Presence poll and port choice (src/window/link/MainPoll.cpp, MainPort.cpp) ----
    void TmrTimer();
    void BPortClick();
    // Applies what the port dialog holds after the user confirmed it.
    void ApplyPortChoice();

    // ---- Data collection device (src/window/dsd/MainDsd.cpp) ----
    void BRead1996Click();
    void BFindERDDSDClick();
    void BFindMarksClick();
    void BClear1996Click();
    // Clears the service area of the DSD on the reader; the wait window advances per page.
    bool ClearDS1996();

    // ---- SynchroClock operations (src/window/clock/MainClock.cpp) ----
    void BStartClockClick();
    void BFindERDClick();
    void BClear1994Click();
    // The ERD search in the SynchroClock's memory (its outcome appended to the last line of
    // RELogClock) and the clearing of that memory; both advance FWait's bar per page.
    bool FindERD();
    bool ClearDS1994();

    ProgramState& S;
    Prompt& prompt;

    // The tabs
    QTabWidget* PCView = nullptr;

    // ---- Event store: the marks, ERD, events and administration pages ----
    // Opening and closing (OpenBase, CloseBase above)
    void ClearGrid();
    // A store opened in a lesser state (its registers unread because another program held it
    // locked, or read-only because its file could not be written) is made whole as soon as
    // the cause is gone: by TmrStore every few seconds, and before each operation that
    // writes. busyWaitMs: how long to wait for a lock. True when nothing is lacking.
    bool RetryStore(int busyWaitMs = 0);
    // Before an operation that writes the store: true when it may; otherwise the cause is
    // in the log under title, and the operation is not run.
    bool StoreWritable(OperationLog& log, const QString& title);
    store::StoreLack StoreLack{};
    QString StoreLackCause; // what the store lacks, in the words of the operation logs
    // The connection a retry replaced, kept open until the store is closed: an operation that
    // lets events run (a query) may still be using it when the retry timer fires.
    std::shared_ptr<store::Database> RetiredDb;
    QTimer* TmrStore = nullptr;

    // Registers. The grids, the ERD list and the register buttons follow the registers by
    // themselves.
    void ASGMarksDblClickCell(int row, int col);
    void ASGERDDblClickCell(int row, int col);
    void BDelMarkClick(QToolButton* sender);
    void BAddMarkClick();
    void BGoToMarkClick();
    void ASGMarksResize();
    void ASGERDResize();
    // What an operation works with: the store as it stands, both registers, log, the wait
    // window (when there is one) and the PC clock. The register update is store's own.
    store::OperationContext operationContext(OperationLog& log);

    // Events page: the run button's conditions (the query itself is BGetSelectClick)
    bool CheckParamsForSelect();
    void RBSelectERDAllClick();
    void RBSelectERDOneClick();
    void RBSelect3DaysClick();
    void RBSelectPeriodClick();
    void CBSelectERDChange();
    void DTP1Change();
    void DTP2Change();
    // The query (src/window/store/MainQuery.cpp)
    void BGetSelectClick();

    // Archive (src/window/store/MainArchive.cpp)
    void DTP5Change();
    void BToArchiveClick();
    void BFromArchiveClick();
    // At start-up, before the store opens: the files that a crash left half made (archives of
    // an unload, DSD images) are named or removed.
    void TidyLeftovers();

    // Administration (RBSetPathDBClick above)
    void RBDefPathDBClick();
    void BSetPathDBClick();
    void InfoDB(const QString& path);
    bool CheckParamsForDelete();
    void RBDelEventsAllClick();
    void RBDelEventsDateClick();
    void DTP3Change();
    void DTP4Change();
    void BDelEventsClick();

    // ---- end of the event store ----

    // ---- Printing and export (src/window/reports/MainReports.cpp) ----
    void BPrnMarkClick();
    void BPrnERDClick();
    void BPrnSelectClick();
    void BExptMarkClick();
    void BExptERDClick();
    void BExptSelectClick();
    // The printed width of a column, in tenths of a millimetre.
    void ASGMarksPrintSetColumnWidth(int column, int& width);
    void ASGERDPrintSetColumnWidth(int column, int& width);
    void ASGEventsPrintSetColumnWidth(int column, int& width);
    void ExportToFile(QTableView* grid);
    // The printer dialog, made at the first print; SvDlg the save dialog.
    QPrintDialog* PrnDlg = nullptr;
    QFileDialog* SvDlg = nullptr;

    // Without a window
    QTimer* Tmr = nullptr;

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
    // Shows what link steps said on the status line and the device label.
    void showLinkStatus(const link::LinkStatus& shown);
    bool showLinkStep(const link::LinkStep& step); // step.ok
    // The central store (src/window/central): made at start; it sends only when kordan.ini
    // names a server. Follows the main store as it opens and closes; woken after each
    // operation that adds to it.
    CentralLink* central_ = nullptr;
    void centralStart();
    void centralFollow(bool open = true);
    void centralWake();
    // A close asked for while an operation ran; carried out when it has ended.
    bool closeDeferred_ = false;
    void closeIfDeferred();
    void buildBottomPanel();
    void buildClockPage();
    void buildDsdPage();
    void buildMarksPage();
    void buildErdPage();
    void buildEventsPage();
    void buildAdminPage();
    QWidget* addPage(const char* name, const QString& caption);
    void placeClockPanel();
    // The height of a clock box whose face has the given radius.
    int clockBoxHeight(int radius) const;
    // What the window manager's frame adds to the client area.
    QSize windowFrame() const;
    // DSD tab
    void connectDsdPage();
    // Printing and export
    void connectReports();
    void PrintGrid(QTableView* grid);
    void PrintTable(const reports::ReportTable& table, const reports::ReportSettings& settings);
    void ExportTable(const reports::ReportTable& table, const reports::ReportSettings& settings);
    // The rounds tab (src/window/rounds/MainRounds.cpp)
    void buildRoundsPage();
    window::RoundsPage* roundsPage_ = nullptr;
    bool DsdReady() const;
    dsd::DeviceDsdMemory DsdMemory();
    // Event store: the ERD list and the register buttons follow the registers.
    void registerChanged(store::Register* reg, int change, int row);
    void fillErdList();
};

} // namespace kordan
