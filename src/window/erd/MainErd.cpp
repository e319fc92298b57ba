// The ERD tab: editing an ERD's holder; its delete button is the marks tab's handler.
#include "store/Register.h"
#include "window/RegisterEdit.h"
#include "window/RegisterGrid.h"
#include "window/TFMain.h"

namespace kordan {

void TFMain::ASGERDDblClickCell(int row, int col) {
    window::editRegisterRow(S, prompt, *ErdRegister, ASGERD, row, col);
    centralWake();
}

void TFMain::ASGERDResize() {
    window::fitRegisterColumns(ASGERD, *ErdRegister);
}

} // namespace kordan
