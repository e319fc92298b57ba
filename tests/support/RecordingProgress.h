#pragma once

#include "app/Progress.h"

#include <QString>
#include <QStringList>
#include <algorithm>

namespace kordan::test {

// A wait window that remembers what it was told; the position is not held at the maximum.
class RecordingProgress : public Progress {
public:
    void start(const QString& c, const QString& step, int max) override {
        caption = c;
        steps.push_back(step);
        maximum = max;
        position = 0;
        shown = true;
        ++starts;
    }
    void setStep(const QString& step) override { steps.push_back(step); }
    void setMaximum(int max) override { maximum = max; }
    void setPosition(int p) override { position = p; }
    void advance(int by = 1) override {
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

} // namespace kordan::test
