#pragma once

// What every operation on a device or on the store works with: the store as it stands, both
// registers, the operation log, the progress and the clock. The device on the reader, where
// an operation has one, is an argument of its own.
#include <QDateTime>
#include <QString>
#include <functional>

namespace kordan {
class OperationLog;
class Progress;
} // namespace kordan

namespace kordan::store {

class Database;
class Register;
enum class RegisterKind;

// The store as the program has it open.
struct StoreState {
    Database* db = nullptr;    // the open store; null when none is
    bool main = false;         // it is this installation's own store (another's is only read)
    bool registersRead = true; // false: the store was held locked and the registers are unread
    QString lackCause;         // what the main store lacks, in the words of failureCause
    int lastResult = 0;        // the library's result code of the last register INSERT

    bool mainOpen() const { return db && main; }
};

struct OperationContext {
    StoreState store;
    Register& erds;
    Register& marks;
    OperationLog& log;
    Progress& progress;             // NoProgress where nothing is shown
    std::function<QDateTime()> now; // the PC clock
    QDateTime epoch;                // the devices' clock epoch

    Register& registerOf(RegisterKind kind);
};

} // namespace kordan::store
