// The port button of the main window and the port detection: detect the adapter's port,
// choose it by hand, or switch it off.
#include "app/Settings.h"
#include "link/PortDetect.h"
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

// Cancelling changes nothing on the port; only an accepted dialog reaches applyPortChoice.
void TFMain::BPortClick() {
    if (FPort->exec() != QDialog::Accepted)
        return;
    applyPortChoice();
}

// Finds the serial ports, names them with the map read from the settings file beside the
// executable, and lets reader_ choose one. With no port found S.PortIndex becomes -1 and Tmr is
// not started, so no poll runs.
void TFMain::FindPorts() {
    S.PortNames.clear();
    const QString ini = S.ExeDir + SettingsFileName;
    const auto roots = link::SystemRoots::under(outside_.systemRoot.toStdString());
    const link::NamedPorts ports =
        link::namePorts(link::scanSerialPorts(roots), link::PortMap::fromFile(ini), roots);
    link::savePins(ini, ports.pins); // kept for this run even when the file is read-only
    if (outside_.usePortMap)
        outside_.usePortMap(ports.map);
    S.PortNames = ports.names;
    if (S.PortNames.isEmpty()) {
        LPortName->setText(ui::text("Не найден"));
        LPortStatus->clear();
        S.PortIndex = -1;
        return;
    }
    link::LinkStatus shown;
    reader_.choosePort(shown);
    showLinkStatus(shown);
    // S.PortIndex must be a valid index into S.PortNames here; choosePort sets it.
    LPortName->setText(S.PortNames[S.PortIndex]);
    Tmr->start();
}

// Tmr stops and the session closes before anything changes, so no tick runs against the old port;
// both panels stay hidden until the poll shows them again.
void TFMain::applyPortChoice() {
    Tmr->stop();
    reader_.closeSession();
    LPortStatus->clear();
    LDevice->clear();
    PanelClock->hide();
    PanelDSD->hide();
    S.PortManual = !FPort->RBAuto->isChecked();

    if (FPort->RBAuto->isChecked()) {
        LPortName->setText(ui::text("Поиск..."));
        // Lets the search text paint before the blocking scan, while keeping user input out
        // meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FindPorts();
        return;
    }
    // The number in the dialog counts from 1, the index from 0: "3" gives index 2 and "COM3".
    // Switching off gives -1, and so does text that toInt cannot read, since it returns 0.
    S.PortIndex = FPort->RBHandle->isChecked() ? FPort->EPortIndex->text().toInt() - 1 : -1;
    if (S.PortIndex < 0) {
        LPortName->setText(ui::text("Отключен (не используется)"));
        return;
    }
    LPortName->setText("COM" + QString::number(S.PortIndex + 1));
    Tmr->start();
    // Apply stays off until the user changes a choice in the dialog again.
    FPort->BApply->setEnabled(false);
}

} // namespace kordan
