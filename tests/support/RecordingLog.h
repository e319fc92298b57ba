#pragma once

// An operation log that keeps its lines as runs of (text, bold, colour), and a progress that
// keeps what the wait window would show.
#include "app/OperationLog.h"
#include "app/Progress.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace kordan::test {

struct Run {
    QString text;
    bool bold = false;
    LogColour colour = LogColour::Default;
    bool operator==(const Run&) const = default;
};

class RecordingLog : public OperationLog {
public:
    void clear() override { lines.clear(); }
    void title(const QString& text) override { lines.push_back({{text, true}}); }
    void line(const QString& text) override { lines.push_back({{text, false}}); }
    void errorLine(const QString& text) override {
        lines.push_back({{text, false, LogColour::Red}});
    }
    void append(const QString& text, LogColour colour, int index = -1) override {
        auto& l = index < 0 ? lines.back() : lines[size_t(index)];
        l.push_back({text, false, colour});
    }
    int lineCount() const override { return int(lines.size()); }

    // The lines as plain text.
    QStringList texts() const {
        QStringList out;
        for (const auto& l : lines) {
            QString t;
            for (const Run& r : l)
                t += r.text;
            out << t;
        }
        return out;
    }
    // The colour of the value appended last to line i.
    LogColour valueColour(int i) const { return lines[size_t(i)].back().colour; }
    bool bold(int i) const { return lines[size_t(i)].front().bold; }

    std::vector<std::vector<Run>> lines;
};

class RecordingProgress : public Progress {
public:
    void start(const QString& c, const QString& s, int max) override {
        caption = c;
        steps << s;
        maximum = max;
        position = 0;
        shown = true;
    }
    void setStep(const QString& s) override { steps << s; }
    void setMaximum(int max) override { maximum = max; }
    void setPosition(int p) override { position = p; }
    void advance(int by = 1) override {
        position += by;
        highest = std::max(highest, position);
    }
    void finish() override { shown = false; }

    QString caption;
    QStringList steps;
    int maximum = 0, position = 0, highest = 0;
    bool shown = false;
};

} // namespace kordan::test
