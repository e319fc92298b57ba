// The main window's controls: the bottom panel and the device pages (the store's pages
// are built in src/store/StorePages.cpp).
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/devices/PaintBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

namespace {

// Design size of the clock panel; the anchored controls keep their distance to its right
// and bottom edges.
constexpr int PanelDesignWidth = 784;
constexpr int PanelDesignHeight = 449;

// Builds the large grey centred caption a device page shows while its device is absent; the
// 19-pixel size is set on a copy of the label's own font, so its family is kept.
QLabel* notConnectedLabel(QWidget* page, const char* name, const QString& text) {
    QLabel* l = ui::label(page, name, text);
    QFont f = l->font();
    f.setPixelSize(19);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("color: #808080;");
    return l;
}

// The panel is opaque: background filling with a white Window colour covers whatever lies under
// it. It starts hidden, so a new page shows only its not-connected label.
QWidget* whitePanel(QWidget* page, const char* name) {
    auto* p = new QWidget(page);
    ui::name(p, name);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    p->hide();
    return p;
}

// A page holding the "not connected" label with a white panel over it.
void stack(QWidget* page, QLabel* label, QWidget* panel) {
    // Label and panel share cell (0,0), so showing or hiding the panel switches the page between
    // its two faces. The panel covers the label because both callers create it after the label.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(label, 0, 0);
    grid->addWidget(panel, 0, 0);
}

// Read-only with wrapping off, long log lines scroll sideways instead of breaking. Both scroll
// bars stay visible even when the log is short.
QTextEdit* logEdit(QWidget* parent, const char* name) {
    auto* e = new QTextEdit(parent);
    ui::name(e, name, ui::text("Журнал операций"));
    e->setReadOnly(true);
    e->setFrameShape(QFrame::NoFrame);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setLineWrapMode(QTextEdit::NoWrap);
    return e;
}

// The log fills its group box, 8 pixels in from the sides.
void logInBox(QGroupBox* box, QTextEdit* log) {
    auto* v = new QVBoxLayout(box);
    // The taller top margin clears the group box's title.
    v->setContentsMargins(8, 16, 8, 6);
    v->addWidget(log);
}

} // namespace

// The page is made without a parent; addTab puts it into the tab widget. It is returned so that
// the build methods can hang their controls on it.
QWidget* TFMain::addPage(const char* name, const QString& caption) {
    auto* page = new QWidget;
    ui::name(page, name, caption);
    PCView->addTab(page, caption);
    return page;
}

void TFMain::buildBottomPanel() {
    PPlug = new QFrame(centralWidget());
    ui::name(PPlug, "PPlug");
    // The fixed height holds three rows of labels; the three picture buttons each span all three
    // rows.
    PPlug->setFixedHeight(74);
    PPlug->setFrameShape(QFrame::NoFrame);
    // Scoping the rule to #PPlug keeps the top border off the frame's child widgets.
    PPlug->setStyleSheet("#PPlug { border-top: 1px solid palette(mid); }");

    BPort = ui::pictureButton(PPlug, "BPort", ui::text("Задать порт..."), "preferences-system");
    Label1 = ui::label(PPlug, "Label1", ui::text("Порт:"));
    // The Base background role, with background filling on, gives the port name the palette's
    // entry-field colour.
    LPortName = ui::label(PPlug, "LPortName", {}, true);
    LPortName->setMinimumWidth(193);
    LPortName->setAutoFillBackground(true);
    LPortName->setBackgroundRole(QPalette::Base);
    Label2 = ui::label(PPlug, "Label2", ui::text("Состояние:"));
    LPortStatus = new ui::FitLabel(PPlug);
    LPortStatus->setObjectName("LPortStatus");
    // LPortStatus takes Label1's font and then a bold copy of it.
    LPortStatus->setFont(Label1->font());
    {
        QFont bold = LPortStatus->font();
        bold.setBold(true);
        LPortStatus->setFont(bold);
    }
    Label3 = ui::label(PPlug, "Label3", ui::text("Устройство:"));
    LDevice = ui::label(PPlug, "LDevice", {}, true);
    BInfo = ui::pictureButton(PPlug, "BInfo", ui::text("О программе"), "dialog-information");
    BHelp = ui::pictureButton(PPlug, "BHelp", ui::text("Справка"), "help-browser");

    auto* grid = new QGridLayout(PPlug);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // Column 0 holds BPort, column 1 the captions, column 2 the values, and columns 3 and 4 BInfo
    // and BHelp. The stretch on column 2 pushes the last two buttons to the right edge.
    grid->addWidget(BPort, 0, 0, 3, 1);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(LPortName, 0, 2, Qt::AlignLeft);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(LPortStatus, 1, 2);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(LDevice, 2, 2);
    grid->addWidget(BInfo, 0, 3, 3, 1);
    grid->addWidget(BHelp, 0, 4, 3, 1);
    grid->setColumnStretch(2, 1);
}

void TFMain::buildClockPage() {
    TSClock = addPage("TSClock", ui::text("СинхроЧасы"));
    LClockNotPlug =
        notConnectedLabel(TSClock, "LClockNotPlug", ui::text("СинхроЧасы не подключены"));
    PanelClock = whitePanel(TSClock, "PanelClock");
    stack(TSClock, LClockNotPlug, PanelClock);
    QWidget* p = PanelClock;

    // PanelClock has no layout: its children sit at fixed design positions, and placeClockPanel
    // moves the anchored ones. The counters row gets its size from adjustSize once its own row
    // layout is filled.
    auto* counters = new QWidget(p);
    counters->move(8, 4);
    Label7 = ui::label(counters, "Label7", ui::text("Счетчик касаний:"));
    LTouchCount = ui::label(counters, "LTouchCount", {}, true);
    LTouchCount->setMinimumWidth(50);
    Label8 = ui::label(counters, "Label8", ui::text("Заполнение памяти:"));
    PrgrssMemClock = new QProgressBar(counters);
    ui::name(PrgrssMemClock, "PrgrssMemClock", ui::text("Заполнение памяти"));
    PrgrssMemClock->setFixedSize(166, 15);
    auto* row = new QHBoxLayout(counters);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Label7);
    row->addWidget(LTouchCount);
    row->addWidget(Label8);
    row->addWidget(PrgrssMemClock);
    counters->adjustSize();
    // Range 0..128 with the percentage text hidden.
    PrgrssMemClock->setRange(0, 128);
    PrgrssMemClock->setValue(0);
    PrgrssMemClock->setTextVisible(false);

    BStartClock =
        ui::pictureButton(p, "BStartClock", ui::text("Синхронизировать"), "appointment-new",
                          ui::text("Синхронизировать дату/время СинхроЧасов с ПК"));
    BFindERD =
        ui::pictureButton(p, "BFindERD", ui::text("Искать ПРС"), "system-search",
                          ui::text("Найти в памяти СинхроЧасов новые ПРС и добавить в Хранилище"));
    BClear1994 = ui::pictureButton(p, "BClear1994", ui::text("Очистить память"), "edit-clear",
                                   ui::text("Очистить память СинхроЧасов"));

    GBDTClock = ui::groupBox(p, "GBDTClock", ui::text("Дата/время СинхроЧасов"));
    // Both clock boxes keep fixed design geometry: 213 and 209 pixels wide, side by side from x 8
    // and 227.
    GBDTClock->setGeometry(8, 32, 213, 153);
    GBDTPC = ui::groupBox(p, "GBDTPC", ui::text("Дата/время компьютера"));
    GBDTPC->setGeometry(227, 32, 209, 153);
    PntBx1 = new PaintBox(GBDTClock);
    ui::name(PntBx1, "PntBx1", GBDTClock->title());
    LDTClock = ui::label(GBDTClock, "LDTClock", {}, true);
    PntBx2 = new PaintBox(GBDTPC);
    ui::name(PntBx2, "PntBx2", GBDTPC->title());
    LDTPC = ui::label(GBDTPC, "LDTPC", {}, true);
    // Each box gets a column layout with the face on stretch 1 above the centred time label, with
    // no spacing and thin margins.
    for (auto [box, face, text] :
         {std::tuple{GBDTClock, PntBx1, LDTClock}, std::tuple{GBDTPC, PntBx2, LDTPC}}) {
        // The face takes every pixel the title and the time leave: at the smallest window its
        // radius is still the design's 56.
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(4, 0, 4, 1);
        v->setSpacing(0);
        v->addWidget(face, 1);
        v->addWidget(text);
        text->setAlignment(Qt::AlignCenter);
    }

    GBLogClock = ui::groupBox(p, "GBLogClock", ui::text("Журнал операций"));
    GBLogClock->setGeometry(8, 190, 654, 148);
    RELogClock = logEdit(GBLogClock, "RELogClock");
    logInBox(GBLogClock, RELogClock);
    // LogClock writes into RELogClock and is owned by the window through the unique_ptr.
    LogClock = std::make_unique<RichTextLog>(RELogClock);

    GBSynchParams =
        ui::groupBox(p, "GBSynchParams", ui::text("Параметры запуска генератора СинхроЧасов"));
    GBSynchParams->setGeometry(8, 343, 654, 98);
    // The three options sit 24 pixels apart inside their group box.
    CBAutoFindERD = ui::checkBox(GBSynchParams, "CBAutoFindERD",
                                 ui::text("Автоматический поиск новых ПРС"), false);
    CBAutoFindERD->move(16, 24);
    CBAutoClear1994 = ui::checkBox(GBSynchParams, "CBAutoClear1994",
                                   ui::text("Автоматическая очистка памяти СинхроЧасов"), true);
    CBAutoClear1994->move(16, 48);
    CBResetERD = ui::checkBox(GBSynchParams, "CBResetERD",
                              ui::text("Выполнить сброс при синхронизации ПРС"), false);
    CBResetERD->move(16, 72);

    connect(BStartClock, &QToolButton::clicked, this, &TFMain::BStartClockClick);
    connect(BFindERD, &QToolButton::clicked, this, &TFMain::BFindERDClick);
    connect(BClear1994, &QToolButton::clicked, this, &TFMain::BClear1994Click);
}

// Requires buildClockPage to have run. The numbers come from the design panel: 784 wide and 449
// high. At width w the buttons go to x = w - 116, which is 668 at the design width. Both bottom
// boxes get width w - 130, which is 654 at design, matching their build-time geometry. The
// parameters box sits at y = h - 106, which is 343 at design. The log box keeps its height of 148;
// only its width follows the panel.
void TFMain::placeClockPanel() {
    const int w = PanelClock->width();
    const int h = PanelClock->height();
    const int right = PanelDesignWidth - 668; // buttons keep their distance to the right edge
    BStartClock->move(w - right, 8);
    BFindERD->move(w - right, 72);
    BClear1994->move(w - right, 136);
    const int wide = w - 8 - (PanelDesignWidth - 662);
    GBLogClock->resize(wide, GBLogClock->height());
    GBSynchParams->setGeometry(8, h - (PanelDesignHeight - 343), wide, 98);
}

// Unlike the clock page, everything here sits in layouts, so the panel follows its page's size
// without any placing code.
void TFMain::buildDsdPage() {
    TSDSD = addPage("TSDSD", ui::text("УСД"));
    LDSDNotPlug =
        notConnectedLabel(TSDSD, "LDSDNotPlug", ui::text("Устройство сбора данных не подключено"));
    PanelDSD = whitePanel(TSDSD, "PanelDSD");
    stack(TSDSD, LDSDNotPlug, PanelDSD);
    QWidget* p = PanelDSD;

    BRead1996 = ui::pictureButton(p, "BRead1996", ui::text("Загрузить"), "document-open",
                                  ui::text("Загрузить данные из УСД"));
    BFindERDDSD = ui::pictureButton(p, "BFindERDDSD", ui::text("Искать ПРС"), "system-search");
    BFindMarks = ui::pictureButton(p, "BFindMarks", ui::text("Искать метки"), "edit-find");
    BClear1996 = ui::pictureButton(p, "BClear1996", ui::text("Очистить УСД"), "edit-clear",
                                   ui::text("Очистить память УСД"));
    GBReadSettingsDSD =
        ui::groupBox(p, "GBReadSettingsDSD", ui::text("Настройки загрузки данных с УСД"));
    CBAutoFindERDDSD = ui::checkBox(GBReadSettingsDSD, "CBAutoFindERDDSD",
                                    ui::text("Автоматический поиск новых ПРС"), false);
    CBAutoFindMarks = ui::checkBox(GBReadSettingsDSD, "CBAutoFindMarks",
                                   ui::text("Автоматический поиск новых электронных меток"), false);
    CBAutoClear1996 = ui::checkBox(GBReadSettingsDSD, "CBAutoClear1996",
                                   ui::text("Автоматическая очистка УСД"), true);
    GBLogDSD = ui::groupBox(p, "GBLogDSD", ui::text("Журнал операций"));
    RELogDSD = logEdit(GBLogDSD, "RELogDSD");
    LogDSD = std::make_unique<RichTextLog>(RELogDSD);

    // The three options stack in one column inside their group box.
    auto* opts = new QVBoxLayout(GBReadSettingsDSD);
    opts->setContentsMargins(16, 20, 16, 8);
    for (QCheckBox* c : {CBAutoFindERDDSD, CBAutoFindMarks, CBAutoClear1996})
        opts->addWidget(c);
    logInBox(GBLogDSD, RELogDSD);

    // The trailing stretch keeps the four buttons packed at the top of their column.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    for (QToolButton* b : {BRead1996, BFindERDDSD, BFindMarks, BClear1996})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The log takes all spare height, and the settings box keeps its own height below it.
    auto* left = new QVBoxLayout;
    left->addWidget(GBLogDSD, 1);
    left->addWidget(GBReadSettingsDSD);
    auto* grid = new QHBoxLayout(p);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addLayout(left, 1);
    grid->addLayout(buttons);
}

} // namespace kordan
