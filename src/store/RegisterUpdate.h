#pragma once

// Adds the numbers that a device holds to a register: the SynchroClock's ERD search, the
// event download and the DSD searches call it.
#include <QString>
#include <QStringList>

namespace kordan::store {

class Database;
class Register;
enum class RegisterKind;
struct OperationContext;

struct RegisterUpdateResult {
    int found = 0;      // the size of the candidate list
    int added = 0;      // newly registered with their default text
    int errors = 0;     // INSERTs that failed
    int lastResult = 0; // the library's result code of the last INSERT (for DbResult)
    QString error;      // the cause of the last failed INSERT (failureCause), empty when none
};

// For each candidate in order (distinct number texts in the store's form): one already in
// the register is skipped; any other is inserted with its default text ("ПРС " or
// "Электронная метка " followed by the number) and, when the store accepted it, appended to
// the register. Once the store as a whole fails (locked, full, not writable), the candidates
// not yet tried are counted as errors without trying them. Afterwards the register is sorted
// by number, even when nothing was added.
RegisterUpdateResult updateRegister(Database& db, Register& reg, const QStringList& candidates);

// The register update of an operation. Without the main store open, or while its registers
// are unread (they would take every number for a new one), nothing is written: each
// candidate not in the register counts as an error, with the store's lack as the cause when
// the main store is open. Otherwise as above, and the store's last result is kept.
RegisterUpdateResult updateRegister(OperationContext& c, RegisterKind kind,
                                    const QStringList& candidates);

} // namespace kordan::store
