/*
 * Builds the port dialog at fixed positions and keeps its Apply button in step with the chosen
 * mode: automatic and off are valid at once, manual only with a number from 1 to 16. Each radio
 * button's click handler sets the number field's enabling and Apply, and check lets code pick a
 * mode with the same effect. Apply and Cancel accept or reject the dialog, and the main window
 * reads the controls after exec returns.
 */
#include "window/link/TFPort.h"

#include "window/Widgets.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace kordan {

TFPort::TFPort(QWidget* parent) : QDialog(parent) {
    ui::fixedDialog(this, "FPort", ui::text("Задание порта"), QSize(273, 217));

    GBPort = ui::groupBox(this, "GBPort", ui::text("Порт"));
    GBPort->setGeometry(16, 8, 241, 121);
    RBAuto = ui::radioButton(GBPort, "RBAuto", ui::text("Определить автоматически"));
    RBAuto->move(16, 24);
    RBAuto->setChecked(true);
    RBHandle = ui::radioButton(GBPort, "RBHandle", ui::text("Задать номер вручную:"));
    RBHandle->move(16, 56);
    EPortIndex = new QLineEdit(GBPort);
    ui::name(EPortIndex, "EPortIndex", ui::text("Номер порта"));
    // Beside its radio button, however wide the desktop font makes the caption.
    const int editX = qMax(167, 16 + RBHandle->sizeHint().width() + 4);
    EPortIndex->setGeometry(editX, 55, 58, 19);
    GBPort->resize(qMax(241, editX + 58 + 16), 121);
    setFixedSize(GBPort->width() + 32, 217);
    // Off at first because automatic detection is the checked mode.
    EPortIndex->setEnabled(false);
    RBPortOff = ui::radioButton(GBPort, "RBPortOff", ui::text("Отключить"));
    RBPortOff->move(16, 88);
    BApply = ui::pictureButton(this, "BApply", ui::text("Применить"), "dialog-ok",
                               ui::text("Применить настройку"));
    BApply->move(16, 144);
    BCancel = ui::pictureButton(this, "BCancel", ui::text("Отмена"), "process-stop",
                                ui::text("Закрыть окно задания порта"));
    BCancel->move(144, 144);

    connect(RBAuto, &QRadioButton::clicked, this, &TFPort::RBAutoClick);
    connect(RBHandle, &QRadioButton::clicked, this, &TFPort::RBHandleClick);
    connect(RBPortOff, &QRadioButton::clicked, this, &TFPort::RBPortOffClick);
    connect(EPortIndex, &QLineEdit::textChanged, this, &TFPort::EPortIndexChange);
    connect(BApply, &QToolButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QToolButton::clicked, this, &QDialog::reject);
}

// setChecked emits no clicked signal, so the matching handler is called by hand to keep the field
// and Apply in step.
void TFPort::check(QRadioButton* rb) {
    rb->setChecked(true);
    if (rb == RBAuto)
        RBAutoClick();
    else if (rb == RBHandle)
        RBHandleClick();
    else if (rb == RBPortOff)
        RBPortOffClick();
}

void TFPort::RBAutoClick() {
    EPortIndex->setEnabled(false);
    BApply->setEnabled(true);
}

void TFPort::RBPortOffClick() {
    EPortIndex->setEnabled(false);
    BApply->setEnabled(true);
}

void TFPort::RBHandleClick() {
    EPortIndex->setEnabled(true);
    // Apply follows the number already in the field when the user switches to manual.
    EPortIndexChange();
}

void TFPort::EPortIndexChange() {
    bool ok = false;
    // The trimmed text is read in base 10: " 7 " turns Apply on, while "0", "17" or "x" turn it
    // off.
    int n = EPortIndex->text().trimmed().toInt(&ok, 10);
    BApply->setEnabled(ok && n >= 1 && n <= 16);
}

} // namespace kordan
