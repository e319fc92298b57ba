#pragma once

#include <QString>

namespace kordan::store {

// Outcome of an operation that writes the store.
struct StoreResult {
    enum class Verdict {
        Done,
        Failed,  // the library refused; code and text are its result code and error text
        Refused, // a text has no Windows-1251 form; text holds those characters
    };
    Verdict verdict = Verdict::Done;
    int code = 0;
    QString text;

    bool ok() const { return verdict == Verdict::Done; }
};

} // namespace kordan::store
