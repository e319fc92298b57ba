// The SynchroClock tab's controls and their places.
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/clock/PaintBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

namespace {

// Design size of the clock panel; the anchored controls keep their distance to its right
// and bottom edges.
constexpr int PanelDesignWidth = 784;
constexpr int PanelDesignHeight = 449;

} // namespace

// Builds the clock page with fixed coordinates from the 784 by 449 panel design. Only the buttons,
// the log group and the parameter group are moved again later, by placeClockPanel.
void TFMain::buildClockPage() {
    TSClock = addPage("TSClock", ui::text("СинхроЧасы"));
    LClockNotPlug =
        ui::notConnectedLabel(TSClock, "LClockNotPlug", ui::text("СинхроЧасы не подключены"));
    PanelClock = ui::whitePanel(TSClock, "PanelClock");
    ui::stack(TSClock, LClockNotPlug, PanelClock);
    QWidget* p = PanelClock;

    // The counters row is a widget with its own horizontal layout. move sets only its position,
    // and adjustSize then gives it the size that its row asks for.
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
    // The bar measures the memory fill out of 128, so a value of 64 fills half of it. Its text is
    // hidden, so only the bar's length shows the fill.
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
    // The two time boxes sit side by side with a 6 pixel gap: the clock box ends at x 221 and the
    // computer box starts at 227. Both end at y 185, just above the log at 190.
    GBDTClock->setGeometry(8, 32, 213, 153);
    GBDTPC = ui::groupBox(p, "GBDTPC", ui::text("Дата/время компьютера"));
    GBDTPC->setGeometry(227, 32, 209, 153);
    PntBx1 = new PaintBox(GBDTClock);
    ui::name(PntBx1, "PntBx1", GBDTClock->title());
    LDTClock = ui::label(GBDTClock, "LDTClock", {}, true);
    PntBx2 = new PaintBox(GBDTPC);
    ui::name(PntBx2, "PntBx2", GBDTPC->title());
    LDTPC = ui::label(GBDTPC, "LDTPC", {}, true);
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
    RELogClock = ui::logEdit(GBLogClock, "RELogClock");
    ui::logInBox(GBLogClock, RELogClock);
    // LogClock owns the RichTextLog written over RELogClock. The clock handlers hand *LogClock to
    // their operation frame, so it must exist before any button can be clicked.
    LogClock = std::make_unique<RichTextLog>(RELogClock);

    GBSynchParams =
        ui::groupBox(p, "GBSynchParams", ui::text("Параметры запуска генератора СинхроЧасов"));
    GBSynchParams->setGeometry(8, 343, 654, 98);
    CBAutoFindERD = ui::checkBox(GBSynchParams, "CBAutoFindERD",
                                 ui::text("Автоматический поиск новых ПРС"), false);
    CBAutoFindERD->move(16, 24);
    CBAutoClear1994 = ui::checkBox(GBSynchParams, "CBAutoClear1994",
                                   ui::text("Автоматическая очистка памяти СинхроЧасов"), true);
    CBAutoClear1994->move(16, 48);
    CBResetERD = ui::checkBox(GBSynchParams, "CBResetERD",
                              ui::text("Выполнить сброс при синхронизации ПРС"), false);
    CBResetERD->move(16, 72);

    // The handlers read the three check boxes at click time, so their state is not copied anywhere
    // when the page is built.
    connect(BStartClock, &QToolButton::clicked, this, &TFMain::BStartClockClick);
    connect(BFindERD, &QToolButton::clicked, this, &TFMain::BFindERDClick);
    connect(BClear1994, &QToolButton::clicked, this, &TFMain::BClear1994Click);
}

void TFMain::placeClockPanel() {
    const int w = PanelClock->width();
    const int h = PanelClock->height();
    // At the design width the buttons stand at x 668, which leaves 116 pixels to the right edge.
    // At a panel width of 900 they move to 900 - 116 = 784.
    const int right = PanelDesignWidth - 668; // buttons keep their distance to the right edge
    BStartClock->move(w - right, 8);
    BFindERD->move(w - right, 72);
    BClear1994->move(w - right, 136);
    // At the design width this gives 784 - 8 - 122 = 654, the width both groups were built with.
    // Their right edge therefore stays 122 pixels from the panel's right edge, clear of the button
    // column.
    const int wide = w - 8 - (PanelDesignWidth - 662);
    // Only the log group's width follows the panel. Its height of 148 is left as it was built.
    GBLogClock->resize(wide, GBLogClock->height());
    // The parameter group keeps its design distance of 449 - 343 = 106 pixels from the bottom
    // edge. At a panel height of 449 it sits at y 343, and at 600 it moves to 494, always 98 high.
    GBSynchParams->setGeometry(8, h - (PanelDesignHeight - 343), wide, 98);
}

} // namespace kordan
