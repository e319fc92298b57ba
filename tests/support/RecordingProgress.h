#pragma once

#include "app/Progress.h"

#include <QString>
#include <QStringList>
#include <algorithm>

namespace kordan::test {

// A wait window that remembers what it was told; the position is not held at the maximum.
// It checks the progress rules as the wait window does, so a test fails where an operation
// overruns its bar.
class RecordingProgress : public Progress {
public:
    void start(const QString& c, const QString& step, int max) override {
        progressrule::checkMaximum(max);
        caption = c;
        steps.push_back(step);
        maximum = max;
        position = 0;
        shown = true;
        ++starts;
    }
    void setStep(const QString& step) override { steps.push_back(step); }
    void setMaximum(int max) override {
        progressrule::checkMaximum(max);
        if (position > max)
            progressrule::checkedPosition(position, max);
        maximum = max;
    }
    void setPosition(int p) override {
        progressrule::checkedPosition(p, maximum);
        position = p;
    }
    void advance(int by = 1) override {
        progressrule::checkedPosition(position + by, maximum);
        position += by;
        highest = std::max(highest, position);
        stepsAtAdvance.push_back(steps.isEmpty() ? QString() : steps.back());
    }
    void finish() override { shown = false; }

    QString caption;
    QStringList steps;          // the step texts in the order they were set
    QStringList stepsAtAdvance; // the step text current at each advance
    int maximum = -1;
    int position = 0;
    int highest = 0;
    int starts = 0;
    bool shown = false;
};

// Collects the broken progress rules instead of failing the test: for tests of the rule.
class ProgressRuleBreaks {
public:
    ProgressRuleBreaks()
        : previous_(progressrule::setHandler([this](const QString& b) { breaks.push_back(b); })) {}
    ~ProgressRuleBreaks() { progressrule::setHandler(previous_); }
    ProgressRuleBreaks(const ProgressRuleBreaks&) = delete;
    ProgressRuleBreaks& operator=(const ProgressRuleBreaks&) = delete;

    QStringList breaks;

private:
    progressrule::Handler previous_;
};

} // namespace kordan::test
