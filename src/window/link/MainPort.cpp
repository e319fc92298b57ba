// The port button of the main window: choose the adapter's port by hand, or switch it off.
#include "link/OneWireLibrary.h"
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/Windows.h"
#include "window/link/TFPort.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace kordan {

void TFMain::BPortClick() {
    if (FPort->exec() != QDialog::Accepted)
        return;
    ApplyPortChoice();
}

// This build lists no serial ports, so a detection finds none and the poll stays off until
// the user gives the port by hand.
void TFMain::FindPorts() {
    S.PortNames.clear();
    LPortName->setText(ui::text("Не найден"));
    LPortStatus->clear();
    S.PortIndex = -1;
}

void TFMain::ApplyPortChoice() {
    Tmr->stop();
    if (S.SessionOpen && Lib)
        Lib->endSession(S.SessionHandle);
    S.SessionOpen = S.AdapterReady = S.DevicePresent = false;
    S.DeviceKind = DeviceNone;
    LPortStatus->clear();
    LDevice->clear();
    PanelClock->hide();
    PanelDSD->hide();
    S.PortManual = !FPort->RBAuto->isChecked();

    if (FPort->RBAuto->isChecked()) {
        LPortName->setText(ui::text("Поиск..."));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FindPorts();
        return;
    }
    S.PortIndex = FPort->RBHandle->isChecked() ? FPort->EPortIndex->text().toInt() - 1 : -1;
    if (S.PortIndex < 0) {
        LPortName->setText(ui::text("Отключен (не используется)"));
        return;
    }
    LPortName->setText("COM" + QString::number(S.PortIndex + 1));
    Tmr->start();
    FPort->BApply->setEnabled(false);
}

} // namespace kordan
