// The events page's parameter controls and the run button's conditions.
#include "window/TFMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QToolButton>

namespace kordan {

// The run button's condition: a store must be open, the main or the other; "choose one" needs a
// combo entry picked, as index -1 means none; a period needs both dates valid. For example,
// "choose one" with an empty combo makes erd false, so the button stays off whatever the dates.
bool TFMain::CheckParamsForSelect() {
    if (!S.MainStoreOpen && !S.OtherStoreOpen)
        return false;
    // With "all" checked erd is true whatever the combo holds.
    const bool erd = !RBSelectERDOne->isChecked() || CBSelectERD->currentIndex() >= 0;
    if (RBSelect3Days->isChecked())
        return erd;
    return erd && DTP1->date().isValid() && DTP2->date().isValid();
}

// Each handler below sets the enabling its choice implies, then recomputes the run button from the
// whole set of parameters, not only the one that changed.
void TFMain::RBSelectERDAllClick() {
    CBSelectERD->setEnabled(false);
    BGetSelect->setEnabled(CheckParamsForSelect());
}

void TFMain::RBSelectERDOneClick() {
    CBSelectERD->setEnabled(true);
    BGetSelect->setEnabled(CheckParamsForSelect());
}

void TFMain::RBSelect3DaysClick() {
    DTP1->setEnabled(false);
    DTP2->setEnabled(false);
    BGetSelect->setEnabled(CheckParamsForSelect());
}

void TFMain::RBSelectPeriodClick() {
    DTP1->setEnabled(true);
    DTP2->setEnabled(true);
    BGetSelect->setEnabled(CheckParamsForSelect());
}

void TFMain::CBSelectERDChange() {
    BGetSelect->setEnabled(CheckParamsForSelect());
}

void TFMain::DTP1Change() {
    BGetSelect->setEnabled(CheckParamsForSelect());
}

void TFMain::DTP2Change() {
    BGetSelect->setEnabled(CheckParamsForSelect());
}

} // namespace kordan
