/*
 * Carries out the register update that device operations share. The store-level overload inserts
 * each candidate that is not yet registered and sorts once at the end. The context overload first
 * requires the main store to be open with its registers read.
 */
#include "store/RegisterUpdate.h"

#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreFailure.h"

#include <algorithm>

namespace kordan::store {

Register& OperationContext::registerOf(RegisterKind kind) {
    return kind == RegisterKind::Marks ? marks : erds;
}

RegisterUpdateResult updateRegister(Database& db, Register& reg, const QStringList& candidates) {
    RegisterUpdateResult result;
    bool storeFailed = false;
    for (const QString& c : candidates) {
        // Numbers already registered count neither as added nor as errors.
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
        // After a failure that affects the whole store, the remaining candidates are counted as
        // errors without being tried. A failure tied to one value lets the next candidate be
        // tried.
        storeFailed = isStoreWide(r.code);
    }
    reg.sortByNumber();
    result.found = int(candidates.size());
    return result;
}

RegisterUpdateResult updateRegister(OperationContext& c, RegisterKind kind,
                                    const QStringList& candidates) {
    Register& reg = c.registerOf(kind);
    StoreState& s = c.store;
    if (!s.db || !s.main || !s.registersRead) {
        RegisterUpdateResult r;
        r.found = int(candidates.size());
        r.errors = int(std::count_if(candidates.begin(), candidates.end(),
                                     [&reg](const QString& n) { return reg.find(n) < 0; }));
        if (s.db && s.main)
            r.error = s.lackCause;
        return r;
    }
    const RegisterUpdateResult r = updateRegister(*s.db, reg, candidates);
    s.lastResult = r.lastResult;
    return r;
}

} // namespace kordan::store
