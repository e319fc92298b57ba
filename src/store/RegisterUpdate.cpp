#include "store/RegisterUpdate.h"

#include "store/Register.h"
#include "store/StoreFailure.h"

namespace kordan::store {

RegisterUpdateResult updateRegister(Database& db, Register& reg, const QStringList& candidates) {
    RegisterUpdateResult result;
    bool storeFailed = false;
    for (const QString& c : candidates) {
        if (reg.find(c) >= 0)
            continue;
        if (storeFailed) {
            ++result.errors;
            continue;
        }
        const StoreResult r = reg.insert(db, c);
        result.lastResult = r.code;
        if (r.ok()) {
            ++result.added;
            continue;
        }
        ++result.errors;
        result.error = failureCause(r.code, r.text);
        storeFailed = isStoreWide(r.code);
    }
    reg.sortByNumber();
    result.found = int(candidates.size());
    return result;
}

} // namespace kordan::store
