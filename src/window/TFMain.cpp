#include "window/TFMain.h"

#include "app/DataFolder.h"
#include "app/HelpGuide.h"
#include "app/Prompt.h"
#include "app/Settings.h"
#include "app/VersionInfo.h"
#include "store/StoreRecovery.h"
#include "window/OperationFrame.h"
#include "window/RichTextLog.h"
#include "window/TFAbout.h"
#include "window/TFWait.h"
#include "window/Widgets.h"
#include "window/Windows.h"
#include "window/link/TFPort.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

namespace {

// The settings number the six tabs the program always had 0 to 5 (5 the administration) and
// the rounds tab 6, so that a settings file keeps its meaning; on screen the rounds tab sits
// before the administration. The mapping is its own inverse.
int pageOfTabSetting(int n) {
    return n == 5 ? 6 : n == 6 ? 5 : n;
}

} // namespace

namespace {

const QString SettingsCaption = ui::text("Кордан");
const QString SettingsReadFailed =
    ui::text("Не удалось открыть файл настроек.\r\nДля задания порта воспользуйтесь "
             "соответствующей функцией программы.");
const QString SettingsWriteFailed =
    ui::text("Не удалось открыть файл настроек.\r\nТекущие установки не будут сохранены.");
const QString PortOffText = ui::text("Отключен (не используется)");

} // namespace

TFMain::TFMain(ProgramState& state, Prompt& prompt_, window::Outside outside, QWidget* parent)
    : QMainWindow(parent), S(state), prompt(prompt_), outside_(std::move(outside)) {
    setObjectName("FMain");
    setWindowTitle(ui::text("Кордан 3"));
    setWindowIcon(QIcon(programPicture(QSize(64, 64))));
    resize(788, 562);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    PCView = new QTabWidget(central);
    ui::name(PCView, "PCView");
    PCView->setDocumentMode(false);
    PCView->setStyleSheet("QTabBar::tab { height: 33px; padding: 0 14px; }"
                          "QTabBar::tab:selected { font-weight: bold; }");
    buildBottomPanel();
    buildClockPage();
    buildDsdPage();
    buildMarksPage();
    buildErdPage();
    buildEventsPage();
    buildRoundsPage();
    buildAdminPage();

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PCView, 1);
    layout->addWidget(PPlug);

    Tmr = new QTimer(this);
    Tmr->setObjectName("Tmr");
    Tmr->setInterval(800);

    connect(Tmr, &QTimer::timeout, this, &TFMain::TmrTimer);
    connect(BPort, &QToolButton::clicked, this, &TFMain::BPortClick);
    connect(BInfo, &QToolButton::clicked, this, &TFMain::BInfoClick);
    connect(BHelp, &QToolButton::clicked, this, &TFMain::BHelpClick);
    connectDsdPage();
    connectReports();
    PanelClock->installEventFilter(this);
    // Queued: the handler whose operation ended finishes before the window closes.
    RunningOperation::setEndedHook([this] {
        if (closeDeferred_)
            QMetaObject::invokeMethod(this, &TFMain::closeIfDeferred, Qt::QueuedConnection);
    });

    recovery_ = new store::StoreRecovery(this);
    connect(recovery_, &store::StoreRecovery::due, this, [this] { retryStore(); });

    FormCreate();
}

QWidget* TFMain::addPage(const char* name, const QString& caption) {
    auto* page = new QWidget;
    ui::name(page, name, caption);
    PCView->addTab(page, caption);
    return page;
}

TFMain::~TFMain() {
    RunningOperation::setEndedHook({});
}

void TFMain::FormCreate() {
    S.Db.reset();
    S.PortNames.clear();
    S.ProgramDir = outside_.programDir + QDir::separator();
    S.ExeDir = outside_.dataFolder + QDir::separator();
    tidyLeftovers();
    S.PortManual = true;
    S.PortIndex = -1;
    S.ClockEpoch = QDateTime(QDate(2010, 1, 1), QTime(0, 0));

    SettingsReadResult read = readSettings(S.ExeDir + SettingsFileName);
    centralStart();
    if (read.failed) {
        prompt.warning(SettingsReadFailed, SettingsCaption);
    } else {
        const SettingsValues& v = read.values;
        S.PortIndex = v.portIndex;
        S.PortManual = v.portManual;
        if (v.tab >= 0 && v.tab < PCView->count())
            PCView->setCurrentIndex(pageOfTabSetting(v.tab));
        CBAutoFindERD->setChecked(v.autoFindERD);
        CBAutoClear1994->setChecked(v.autoClear1994);
        CBResetERD->setChecked(v.resetERD);
        CBAutoClear1996->setChecked(v.autoClear1996);
        CBAutoFindERDDSD->setChecked(v.autoFindERDDSD);
        CBAutoFindMarks->setChecked(v.autoFindMarks);
        (v.marksByNumber ? RBGroupByNumber : RBGroupByLocation)->setChecked(true);
        S.ClockEpoch = QDateTime(v.clockEpoch, QTime(0, 0));
        S.UseOtherStorage = v.useOtherStorage;
        S.StoragePath = v.storagePath;
    }
    S.ClockEpoch.setTime(QTime(0, 0));
    std::fill(S.DeviceBuffer.begin() + buf::Registers,
              S.DeviceBuffer.begin() + buf::Registers + buf::RegistersSize, 0);

    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {DTP1, DTP2, DTP3, DTP4, DTP5, DTP6})
        d->setDate(today);
    LogClock->setLineSpacing(1.25);
    LogDSD->setLineSpacing(1.25);
    LPathDB->setText(S.StoragePath);

    if (S.UseOtherStorage && !S.StoragePath.isEmpty()) {
        RBSetPathDB->setChecked(true); // runs RBSetPathDBClick, as every check of it does
    }
}

void TFMain::FormActivate() {
    if (!S.FirstActivation)
        return;
    showMaximized();
    FAbout->showVersion(programVersion());
    S.FirstActivation = false;

    if (!S.PortManual) {
        LPortName->setText(ui::text("Поиск..."));
        LPortStatus->clear();
        LDevice->clear();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FindPorts();
    } else if (S.PortIndex < 0) {
        FPort->check(FPort->RBPortOff);
        LPortName->setText(PortOffText);
        LPortStatus->clear();
        LDevice->clear();
    } else {
        FPort->check(FPort->RBHandle);
        LPortName->setText("COM" + QString::number(S.PortIndex + 1));
        Tmr->start();
        FPort->EPortIndex->setText(QString::number(S.PortIndex + 1));
        FPort->BApply->setEnabled(false);
    }

    if (!(S.UseOtherStorage && !S.StoragePath.isEmpty()))
        OpenBase(true);
}

void TFMain::FormClose() {
    S.PortNames.clear();

    SettingsValues v;
    v.portIndex = S.PortIndex;
    v.portManual = S.PortManual;
    v.tab = pageOfTabSetting(PCView->currentIndex());
    v.autoFindERD = CBAutoFindERD->isChecked();
    v.autoClear1994 = CBAutoClear1994->isChecked();
    v.resetERD = CBResetERD->isChecked();
    v.autoClear1996 = CBAutoClear1996->isChecked();
    v.autoFindERDDSD = CBAutoFindERDDSD->isChecked();
    v.autoFindMarks = CBAutoFindMarks->isChecked();
    v.marksByNumber = RBGroupByNumber->isChecked();
    v.useOtherStorage = RBSetPathDB->isChecked();
    v.storagePath = S.StoragePath;
    if (!writeSettings(S.ExeDir + SettingsFileName, v))
        prompt.warning(SettingsWriteFailed, SettingsCaption);

    closeBase();
}

QSize TFMain::windowFrame() const {
    const QSize frame = frameGeometry().size() - size();
    // Until a window manager has framed the window, a frame like the design's is assumed
    // (a client area of 788 x 562 in an outer 800 x 600), so that the smallest window fits
    // an 800 x 600 screen with its title bar. Platforms without window frames have none.
    const QString platform = QGuiApplication::platformName();
    if (!frame.isNull() || !(platform == QLatin1String("xcb") || platform.startsWith("wayland")))
        return frame;
    return QSize(800 - 788, 600 - 562);
}

void TFMain::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    const QSize frame = windowFrame();
    if (minimumSize() != QSize(800, 600) - frame)
        FormResize();
}

void TFMain::FormResize() {
    // The outer size never goes below 800 x 600, frame included.
    const QSize frame = windowFrame();
    setMinimumSize(800 - frame.width(), 600 - frame.height());
    QSize outer = size() + frame;
    if (outer.height() < 600 || outer.width() < 800) {
        resize(qMax(outer.width(), 800) - frame.width(),
               qMax(outer.height(), 600) - frame.height());
        outer = size() + frame;
    }

    placeClockPanel();
    const int w = (GBLogClock->width() - 10) / 2;
    GBDTClock->resize(w, GBDTClock->height());
    GBDTPC->setGeometry(w + 19, GBDTPC->y(), w, GBDTPC->height());
    if (outer.height() == 600) {
        // The design's 153 pixels, or more where the desktop's title and time fonts leave the
        // face less than the design's radius of 56; the log gives up what the faces take.
        const int box = qMax(153, clockBoxHeight(56));
        GBDTClock->resize(GBDTClock->width(), box);
        GBDTPC->resize(GBDTPC->width(), box);
        GBLogClock->setGeometry(GBLogClock->x(), 190 + box - 153, GBLogClock->width(),
                                148 - (box - 153));
    } else {
        const int h = (GBSynchParams->y() - GBDTClock->y() - 12) / 2;
        GBDTClock->resize(GBDTClock->width(), h);
        GBDTPC->resize(GBDTPC->width(), h);
        GBLogClock->setGeometry(GBLogClock->x(), h + 38, GBLogClock->width(), h);
    }
    update();
}

int TFMain::clockBoxHeight(int radius) const {
    const QMargins box = GBDTClock->contentsMargins();
    const QMargins inner = GBDTClock->layout()->contentsMargins();
    return 2 * radius + 10 + box.top() + box.bottom() + inner.top() + inner.bottom() +
           LDTClock->sizeHint().height();
}

void TFMain::BInfoClick() {
    FAbout->exec();
}

void TFMain::BHelpClick() {
    // The desktop's opener shows the guide in the browser. When it cannot start, or ends with
    // a failure (no browser), one box tells where the start page is. Without the guide
    // nothing is shown.
    const QString page = guideStartPage(S.ProgramDir);
    if (page.isEmpty())
        return;
    auto* opener = new QProcess(this);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto failed = [this, page] {
        prompt.information(ui::text("Браузер не открылся. Начальная страница руководства "
                                    "пользователя:\n\n") +
                               page + ui::text("\n\nОткройте этот файл в браузере."),
                           ui::text("Справка"));
    };
    connect(opener, &QProcess::finished, this,
            [opener, failed](int code, QProcess::ExitStatus status) {
                opener->deleteLater();
                if (status != QProcess::NormalExit || code != 0)
                    failed();
            });
    connect(opener, &QProcess::errorOccurred, this, [opener, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        failed();
    });
    opener->start(outside_.guideOpener, {page});
}

bool TFMain::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void TFMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Some platforms never activate a window that nobody clicks.
    QTimer::singleShot(0, this, &TFMain::FormActivate);
}

void TFMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

bool TFMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == PanelClock && e->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, e);
}

// An operation lets window events run while it works, and a close from the window manager is
// one of them: the store and the session it works with must not go away under it.
void TFMain::closeEvent(QCloseEvent* e) {
    if (RunningOperation::count() > 0) {
        e->ignore();
        if (!closeDeferred_ && FWait)
            FWait->closePending();
        closeDeferred_ = true;
        return;
    }
    closeDeferred_ = false;
    FormClose();
    e->accept();
}

void TFMain::closeIfDeferred() {
    if (closeDeferred_ && RunningOperation::count() == 0)
        close();
}

} // namespace kordan
