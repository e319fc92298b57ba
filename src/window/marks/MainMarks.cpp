// The marks tab: editing a mark's place, deleting marks (the ERD tab's too), the mark on the
// reader.
#include "app/Prompt.h"
#include "store/Database.h"
#include "store/NumberText.h"
#include "store/Register.h"
#include "store/StoreTexts.h"
#include "window/RegisterEdit.h"
#include "window/RegisterGrid.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace kordan {

namespace {

constexpr int MarksPage = 2;

} // namespace

void TFMain::ASGMarksDblClickCell(int row, int col) {
    window::editRegisterRow(S, prompt, *MarksRegister, ASGMarks, row, col);
    centralWake();
}

void TFMain::BDelMarkClick(QToolButton* sender) {
    // The ERD tab's delete button comes here too.
    if (sender == BDelMark)
        window::deleteRegisterRows(S, prompt, *MarksRegister, ASGMarks);
    else
        window::deleteRegisterRows(S, prompt, *ErdRegister, ASGERD);
}

void TFMain::BAddMarkClick() {
    if (!S.Db || !S.MainStoreOpen)
        return;
    const QString number = store::markNumber(S.DeviceRom);
    const store::StoreResult r = MarksRegister->add(*S.Db, number);
    S.DbResult = r.code;
    window::showRegisterFailure(prompt, r, store::texts::AddCaption);
    // The row just added becomes the current one, ready to be described.
    centralWake();
    const int row = MarksRegister->find(number);
    if (r.verdict == store::StoreResult::Verdict::Done && row >= 0)
        window::selectRegisterRow(ASGMarks, row);
}

void TFMain::BGoToMarkClick() {
    PCView->setCurrentIndex(MarksPage);
    const int row = MarksRegister->find(store::markNumber(S.DeviceRom));
    if (row >= 0)
        window::selectRegisterRow(ASGMarks, row);
}

void TFMain::ASGMarksResize() {
    window::fitRegisterColumns(ASGMarks, *MarksRegister);
}

} // namespace kordan
