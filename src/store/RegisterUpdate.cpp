#include "store/RegisterUpdate.h"

#include "store/Register.h"

namespace kordan::store {

RegisterUpdateResult updateRegister(Database& db, Register& reg, const QStringList& candidates) {
    RegisterUpdateResult result;
    for (const QString& c : candidates) {
        if (reg.find(c) >= 0)
            continue;
        const StoreResult r = reg.insert(db, c);
        result.lastResult = r.code;
        if (r.ok())
            ++result.added;
        else
            ++result.errors;
    }
    reg.sortByNumber();
    result.found = int(candidates.size());
    return result;
}

} // namespace kordan::store
