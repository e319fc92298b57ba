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

// Progress that goes nowhere: where no wait window is shown.
class NoProgress : public Progress {
public:
    void start(const QString&, const QString&, int) override {}
    void setStep(const QString&) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
    void advance(int) override {}
    void finish() override {}
};

} // namespace kordan
