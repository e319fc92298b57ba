#pragma once

#include <QString>

namespace kordan {

// The progress of a long operation: the wait window in the program, a recorder in tests.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const QString& caption, const QString& step, int maximum) = 0;
    virtual void setStep(const QString& step) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void advance(int by = 1) = 0;
    virtual void finish() = 0;
};

} // namespace kordan
