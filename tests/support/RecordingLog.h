#pragma once

#include "app/OperationLog.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

namespace kordan::test {

// An operation log that keeps every line as its pieces of text with their look.
class RecordingLog : public OperationLog {
public:
    struct Piece {
        QString text;
        bool bold = false;
        LogColour colour = LogColour::Default;
        bool operator==(const Piece&) const = default;
    };
    using Line = std::vector<Piece>;

    void clear() override {
        lines.clear();
        ++clears;
    }
    void title(const QString& text) override { lines.push_back({{text, true}}); }
    void line(const QString& text) override { lines.push_back({{text, false}}); }
    void errorLine(const QString& text) override {
        lines.push_back({{text, false, LogColour::Red}});
    }
    void append(const QString& text, LogColour colour, int index = -1) override {
        if (index < 0)
            index = int(lines.size()) - 1;
        if (index < 0 || index >= int(lines.size())) {
            misplaced.push_back(text);
            return;
        }
        lines[size_t(index)].push_back({text, false, colour});
    }
    int lineCount() const override { return int(lines.size()); }

    // The plain text of every line.
    QStringList texts() const {
        QStringList out;
        for (const Line& l : lines) {
            QString t;
            for (const Piece& p : l)
                t += p.text;
            out.push_back(t);
        }
        return out;
    }

    // The colour of the value appended last to line i; whether line i is bold.
    LogColour valueColour(int i) const { return lines[size_t(i)].back().colour; }
    bool bold(int i) const { return lines[size_t(i)].front().bold; }

    std::vector<Line> lines;
    int clears = 0;
    QStringList misplaced; // appends to a line that does not exist
};

inline std::ostream& operator<<(std::ostream& os, const RecordingLog::Piece& p) {
    const char* colours[] = {"default", "blue", "red"};
    return os << '"' << p.text.toStdString() << '"' << (p.bold ? " bold " : " ")
              << colours[int(p.colour)];
}

} // namespace kordan::test
