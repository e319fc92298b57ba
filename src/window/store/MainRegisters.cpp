// The register pages: editing a row's text, deleting rows, the mark on the reader.
#include "app/Prompt.h"
#include "store/Database.h"
#include "store/NumberText.h"
#include "store/Register.h"
#include "store/StoreTexts.h"
#include "window/RegisterGrid.h"
#include "window/TFEdit.h"
#include "window/TFMain.h"
#include "window/Widgets.h"
#include "window/Windows.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace kordan {

namespace {

// Page index of the marks register in PCView, which BGoToMarkClick switches to.
constexpr int MarksPage = 2;

// Refused wraps r.text in NotRepresentable, Failed shows r.text as it is, and any other verdict
// shows nothing, so callers can call this after every store operation.
void showFailure(Prompt& prompt, const store::StoreResult& r, const char* caption) {
    if (r.verdict == store::StoreResult::Verdict::Refused)
        prompt.error(ui::text(store::texts::NotRepresentable).arg(r.text), ui::text(caption));
    else if (r.verdict == store::StoreResult::Verdict::Failed)
        prompt.error(r.text, ui::text(caption));
}

// Row and column are grid cells (row 0 the header).
void editRow(TFMain& w, store::Register& reg, QTableView* grid, int row, int col) {
    // Grid row 0 is the header and column 0 is skipped, so grid row 3 edits register row 2; any
    // failed check skips the edit but still refits the rows.
    if (!reg.empty() && row > 0 && row <= reg.size() && col > 0 && w.S.MainStoreOpen && w.S.Db) {
        const store::RegisterEntry entry = reg.at(row - 1);
        FEdit->L1->setText(reg.numberTitle() + u':');
        FEdit->L2->setText(reg.textTitle() + u':');
        FEdit->E1->setText(entry.number);
        FEdit->E2->setText(entry.text);
        FEdit->prepare();
        // The lambda holds references to reg, entry and w, which are valid only while exec runs;
        // Save is cleared afterwards so no later call can reach them.
        FEdit->Save = [&](const QString& text) {
            // The row is looked up again by number at save time instead of reusing row - 1.
            const store::StoreResult r = reg.setText(*w.S.Db, reg.find(entry.number), text);
            w.S.DbResult = r.code;
            showFailure(w.prompt, r, store::texts::EditCaption);
            // A text the store cannot hold stays in the window to be changed.
            return r.verdict != store::StoreResult::Verdict::Refused;
        };
        FEdit->exec();
        FEdit->Save = nullptr;
    }
    window::fitRegisterRows(grid, reg);
}

} // namespace

void TFMain::ASGMarksDblClickCell(int row, int col) {
    // centralWake follows each edit, whether or not a save happened.
    editRow(*this, *MarksRegister, ASGMarks, row, col);
    centralWake();
}

void TFMain::ASGERDDblClickCell(int row, int col) {
    editRow(*this, *ErdRegister, ASGERD, row, col);
    centralWake();
}

void TFMain::BDelMarkClick(QToolButton* sender) {
    // One handler serves both registers; the sender chooses which register and grid are used.
    const bool marks = sender == BDelMark;
    store::Register& reg = marks ? *MarksRegister : *ErdRegister;
    QTableView* grid = marks ? ASGMarks : ASGERD;
    if (!S.Db || !S.MainStoreOpen || reg.empty())
        return;
    QList<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.push_back(i.row());
    if (rows.isEmpty())
        return;
    // When every row is selected, removeAll is used instead of removeRows, and the question asks
    // about deleting all rows.
    const bool all = rows.size() == reg.size();
    if (prompt.question(
            ui::text(all ? store::texts::DeleteAllQuestion : store::texts::DeleteSelectedQuestion),
            ui::text(store::texts::ConfirmCaption))) {
        const store::StoreResult r = all ? reg.removeAll(*S.Db) : reg.removeRows(*S.Db, rows);
        S.DbResult = r.code;
        showFailure(prompt, r, store::texts::DeleteCaption);
    }
    // Rows are refitted even when the user declines the question.
    window::fitRegisterRows(grid, reg);
}

void TFMain::BAddMarkClick() {
    if (!S.Db || !S.MainStoreOpen)
        return;
    // The new mark's number is derived from the reader's ROM through markNumber.
    const QString number = store::markNumber(S.DeviceRom);
    const store::StoreResult r = MarksRegister->add(*S.Db, number);
    S.DbResult = r.code;
    showFailure(prompt, r, store::texts::AddCaption);
    // The row just added becomes the current one, ready to be described.
    centralWake();
    const int row = MarksRegister->find(number);
    // The row is selected only when the add succeeded and the number is found in the register.
    if (r.verdict == store::StoreResult::Verdict::Done && row >= 0)
        window::selectRegisterRow(ASGMarks, row);
}

void TFMain::BGoToMarkClick() {
    // The page switches even when the reader's mark is not in the register.
    PCView->setCurrentIndex(MarksPage);
    const int row = MarksRegister->find(store::markNumber(S.DeviceRom));
    if (row >= 0)
        window::selectRegisterRow(ASGMarks, row);
}

void TFMain::ASGMarksResize() {
    window::fitRegisterColumns(ASGMarks, *MarksRegister);
}

void TFMain::ASGERDResize() {
    window::fitRegisterColumns(ASGERD, *ErdRegister);
}

} // namespace kordan
