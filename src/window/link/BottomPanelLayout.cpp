// The bottom panel under the tabs: the port, its state, the device on the reader.
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace kordan {

// Builds the bottom panel at a fixed height of 74 as a three-row grid: the port button and the
// about and help buttons each span all three rows, with caption and value labels for port, state
// and device between them. Column 2 stretches, so the value labels take the spare width.
void TFMain::buildBottomPanel() {
    PPlug = new QFrame(centralWidget());
    ui::name(PPlug, "PPlug");
    PPlug->setFixedHeight(74);
    PPlug->setFrameShape(QFrame::NoFrame);
    // The object-name selector keeps the top border on PPlug alone, not on its child widgets.
    PPlug->setStyleSheet("#PPlug { border-top: 1px solid palette(mid); }");

    BPort = ui::pictureButton(PPlug, "BPort", ui::text("Задать порт..."), "preferences-system");
    Label1 = ui::label(PPlug, "Label1", ui::text("Порт:"));
    LPortName = ui::label(PPlug, "LPortName", {}, true);
    LPortName->setMinimumWidth(193);
    // LPortName paints the Base colour behind its text, so it reads as a field.
    LPortName->setAutoFillBackground(true);
    LPortName->setBackgroundRole(QPalette::Base);
    Label2 = ui::label(PPlug, "Label2", ui::text("Состояние:"));
    // Made as a ui::FitLabel because showLinkStatus casts it back to set text with detail; it
    // takes Label1's font and then bolds it.
    LPortStatus = new ui::FitLabel(PPlug);
    LPortStatus->setObjectName("LPortStatus");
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

} // namespace kordan
