// The link steps of the main window: session start, adapter set-up, bus reset, the error
// status line and the ROM bytes of the device buffer.
#include "link/ErrorTexts.h"
#include "link/LinkSession.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QLabel>
#include <QPalette>

namespace kordan {

namespace {

void apply(TFMain& w, const link::LinkStep& step) {
    auto* fit = dynamic_cast<ui::FitLabel*>(w.LPortStatus);
    if (step.text && step.detail && fit)
        fit->setText(*step.text, *step.detail);
    else if (step.text)
        w.LPortStatus->setText(*step.text);
    if (step.red)
        w.SetPortStatusRed(true);
    if (step.dropDevice) {
        w.LDevice->clear();
        w.S.DeviceKind = DeviceNone;
    }
}

} // namespace

void TFMain::SetPortStatusRed(bool red) {
    QPalette pal = LPortStatus->palette();
    pal.setColor(QPalette::WindowText,
                 red ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    LPortStatus->setPalette(pal);
}

bool TFMain::DoSession() {
    link::LinkStep step = link::startSession(Lib, S);
    apply(*this, step);
    return step.ok;
}

bool TFMain::DoSetup() {
    link::LinkStep step = link::setupAdapter(Lib, S);
    apply(*this, step);
    return step.ok;
}

bool TFMain::DoReset() {
    link::LinkStep step = link::resetBus(Lib, S);
    apply(*this, step);
    return step.ok;
}

void TFMain::ShowErrorStatus(int16_t Group, int16_t Number) {
    LPortStatus->setText(
        link::errorStatusText(link::errorFilePath(S.ExeDir, S.ProgramDir), Group, Number));
    SetPortStatusRed(true);
}

void TFMain::GetROM(uint32_t Low, uint32_t High) {
    std::array<uint8_t, 8> rom = link::romBytes(Low, High);
    std::copy(rom.begin(), rom.end(), S.DeviceBuffer.begin() + buf::Rom);
}

} // namespace kordan
