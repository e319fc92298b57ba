/*
 * Changes a register from its grid through the store. editRegisterRow runs the edit window over
 * one row and saves through its Save hook; deleteRegisterRows removes the selected rows after a
 * question. Both show store failures with showRegisterFailure, keep the result code in the program
 * state and refit the row heights afterwards.
 */
#include "window/RegisterEdit.h"

#include "app/ProgramState.h"
#include "app/Prompt.h"
#include "store/Database.h"
#include "store/Register.h"
#include "store/StoreResult.h"
#include "store/StoreTexts.h"
#include "window/RegisterGrid.h"
#include "window/TFEdit.h"
#include "window/Widgets.h"
#include "window/Windows.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace kordan::window {

void showRegisterFailure(Prompt& prompt, const store::StoreResult& r, const char* caption) {
    // A refused change puts the store's text into the not-representable message, a failed one
    // shows the store's text as it is, and any other verdict shows nothing.
    if (r.verdict == store::StoreResult::Verdict::Refused)
        prompt.error(ui::text(store::texts::NotRepresentable).arg(r.text), ui::text(caption));
    else if (r.verdict == store::StoreResult::Verdict::Failed)
        prompt.error(r.text, ui::text(caption));
}

void editRegisterRow(ProgramState& s, Prompt& prompt, store::Register& reg, QTableView* grid,
                     int row, int col) {
    // Grid row 1 is register entry 0, since row 0 is the header; clicks in column 0 open nothing.
    if (!reg.empty() && row > 0 && row <= reg.size() && col > 0 && s.MainStoreOpen && s.Db) {
        const store::RegisterEntry entry = reg.at(row - 1);
        FEdit->L1->setText(reg.numberTitle() + u':');
        FEdit->L2->setText(reg.textTitle() + u':');
        FEdit->E1->setText(entry.number);
        FEdit->E2->setText(entry.text);
        FEdit->prepare();
        FEdit->Save = [&](const QString& text) {
            // The row is found again by its number rather than by the grid row, and the result
            // code is kept in the state whatever the verdict.
            const store::StoreResult r = reg.setText(*s.Db, reg.find(entry.number), text);
            s.DbResult = r.code;
            showRegisterFailure(prompt, r, store::texts::EditCaption);
            // A text the store cannot hold stays in the window to be changed.
            return r.verdict != store::StoreResult::Verdict::Refused;
        };
        FEdit->exec();
        // The hook captures locals of this call by reference, so it must not outlive it.
        FEdit->Save = nullptr;
    }
    fitRegisterRows(grid, reg);
}

void deleteRegisterRows(ProgramState& s, Prompt& prompt, store::Register& reg, QTableView* grid) {
    if (!s.Db || !s.MainStoreOpen || reg.empty())
        return;
    QList<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.push_back(i.row());
    if (rows.isEmpty())
        return;
    const bool all = rows.size() == reg.size();
    if (prompt.question(
            ui::text(all ? store::texts::DeleteAllQuestion : store::texts::DeleteSelectedQuestion),
            ui::text(store::texts::ConfirmCaption))) {
        const store::StoreResult r = all ? reg.removeAll(*s.Db) : reg.removeRows(*s.Db, rows);
        s.DbResult = r.code;
        showRegisterFailure(prompt, r, store::texts::DeleteCaption);
    }
    fitRegisterRows(grid, reg);
}

} // namespace kordan::window
