#pragma once

// Changing a register from its tab, shared by the marks and ERD tabs.
class QTableView;

namespace kordan {

class Prompt;
struct ProgramState;

namespace store {
class Register;
struct StoreResult;
} // namespace store

namespace window {

// A box for a change the store refused or failed; nothing when it was done.
void showRegisterFailure(Prompt& prompt, const store::StoreResult& r, const char* caption);

// The edit window over the text of a row of reg (row and column are grid cells, row 0 the
// header), saved to the open main store.
void editRegisterRow(ProgramState& s, Prompt& prompt, store::Register& reg, QTableView* grid,
                     int row, int col);

// Deletes the rows selected in grid (all of them in one statement when every row is) from
// the open main store, once the user confirmed it.
void deleteRegisterRows(ProgramState& s, Prompt& prompt, store::Register& reg, QTableView* grid);

} // namespace window
} // namespace kordan
