// The presence poll of the main window: one tick on every beat of Tmr.
#include "poll/ReaderPoll.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/clock/PaintBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace kordan {

namespace {

// These helpers apply a value only when the poll view carries one; an empty optional leaves the
// widget as it is.
void enableIf(QWidget* w, const std::optional<bool>& on) {
    if (on)
        w->setEnabled(*on);
}

void showIf(QWidget* w, const std::optional<bool>& on) {
    if (on)
        w->setVisible(*on);
}

void setText(QLabel* l, const std::optional<QString>& text) {
    if (text)
        l->setText(*text);
}

// The fill bar turns yellow from 60 % of the 128 records on and red from 80 %.
void showMemoryFill(QProgressBar* bar, int n) {
    // The bar's value is clamped to its maximum, but the percentage below uses n itself.
    bar->setValue(qMin(n, bar->maximum()));
    // Integer division: with a maximum of 128, n = 77 gives 7700 / 128 = 60, yellow; 102 gives 79,
    // still yellow; 103 gives 80, red.
    const int percent = 100 * n / bar->maximum();
    const QColor colour = percent >= 80   ? QColor(220, 30, 30)
                          : percent >= 60 ? QColor(235, 200, 0)
                                          : QColor(40, 170, 60);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Highlight, colour);
    bar->setPalette(pal);
}

} // namespace

// One poll tick: poll::tick talks to the reader and returns a PollView, and this method only
// applies that view to the widgets. The fault flags of both logs go in, so tick can tell whether
// the logs need clearing.
void TFMain::TmrTimer() {
    const poll::PollView v = poll::tick(reader_, MarksRegister, outside_.now,
                                        {LogClock->reportsFault(), LogDSD->reportsFault()});
    showLinkStatus(v.linkStatus);

    if (v.clearClockLog)
        LogClock->clear();
    if (v.clearDsdLog)
        LogDSD->clear();
    showIf(PanelClock, v.panelClock);
    showIf(PanelDSD, v.panelDsd);
    if (v.resizeForm)
        FormResize();
    enableIf(BAddMark, v.addMark);
    enableIf(BGoToMark, v.goToMark);

    // Each widget paired with its flag from the view; BRead1996, BFindERDDSD and BFindMarks share
    // the one dsdButtons flag.
    for (auto [w, on] : {std::pair{static_cast<QWidget*>(BStartClock), v.startClock},
                         {BFindERD, v.findERD},
                         {BClear1994, v.clear1994},
                         {CBResetERD, v.resetERD},
                         {CBAutoClear1994, v.autoClear1994},
                         {CBAutoFindERD, v.autoFindERD},
                         {BRead1996, v.dsdButtons},
                         {BClear1996, v.dsdClear},
                         {BFindERDDSD, v.dsdButtons},
                         {BFindMarks, v.dsdButtons}})
        enableIf(w, on);

    setText(LDTClock, v.clockText);
    if (v.drawClock)
        DrawClock(PntBx1, *v.drawClock);
    setText(LDTPC, v.pcText);
    if (v.drawPc)
        DrawClock(PntBx2, *v.drawPc);
    setText(LTouchCount, v.touchCount);
    if (v.memoryFill)
        showMemoryFill(PrgrssMemClock, *v.memoryFill);

    setText(LDevice, v.device);
    // A port state from the poll is shown in the normal colour, replacing any red left by an
    // earlier error step.
    if (v.portStatus) {
        LPortStatus->setText(*v.portStatus);
        setPortStatusRed(false);
    }
}

} // namespace kordan
