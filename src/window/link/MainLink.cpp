// The reader's link steps on the main window's status line: session start, adapter set-up,
// bus reset and the error status.
#include "link/LinkSession.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QLabel>
#include <QPalette>

namespace kordan {

// Applies only the parts of a LinkStatus that are set: the text, with its detail when both are
// given and the label is a FitLabel; the red colour; and clearing the device label. Parts left
// unset leave the panel as it was.
void TFMain::showLinkStatus(const link::LinkStatus& shown) {
    auto* fit = dynamic_cast<ui::FitLabel*>(LPortStatus);
    if (shown.text && shown.detail && fit)
        fit->setText(*shown.text, *shown.detail);
    else if (shown.text)
        LPortStatus->setText(*shown.text);
    if (shown.red)
        setPortStatusRed(*shown.red);
    if (shown.dropDevice)
        LDevice->clear();
}

void TFMain::setPortStatusRed(bool red) {
    QPalette pal = LPortStatus->palette();
    // When not red, the label takes the window's own text colour back rather than a fixed one.
    pal.setColor(QPalette::WindowText,
                 red ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    LPortStatus->setPalette(pal);
}

// Shows one step and returns whether it succeeded, so DoSession, DoSetup and DoReset each show
// their step and pass its outcome on.
bool TFMain::showLinkStep(const link::LinkStep& step) {
    link::LinkStatus shown;
    shown.add(step);
    showLinkStatus(shown);
    return step.ok;
}

bool TFMain::DoSession() {
    return showLinkStep(reader_.startSession());
}

bool TFMain::DoSetup() {
    return showLinkStep(reader_.setup());
}

bool TFMain::DoReset() {
    return showLinkStep(reader_.reset());
}

void TFMain::ShowErrorStatus(int16_t Group, int16_t Number) {
    showLinkStep(reader_.errorStep(Group, Number));
}

} // namespace kordan
