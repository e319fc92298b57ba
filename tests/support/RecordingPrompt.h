/*
 * A test double for Prompt that appends every message box, with its kind, text and caption, to
 * boxes in call order, and answers questions from the answers queue.
 */
#pragma once

#include "app/Prompt.h"

#include <QString>
#include <deque>
#include <vector>

namespace kordan::test {

// Records every message box; questions are answered from a queue (No when it is empty).
class RecordingPrompt : public Prompt {
public:
    enum class Kind { Information, Warning, Error, Question };
    struct Box {
        Kind kind;
        QString text;
        QString caption;
    };

    void information(const QString& text, const QString& caption) override {
        boxes.push_back({Kind::Information, text, caption});
    }
    void warning(const QString& text, const QString& caption) override {
        boxes.push_back({Kind::Warning, text, caption});
    }
    void error(const QString& text, const QString& caption) override {
        boxes.push_back({Kind::Error, text, caption});
    }
    bool question(const QString& text, const QString& caption) override {
        boxes.push_back({Kind::Question, text, caption});
        // An empty queue answers No, so a test that queues nothing declines every question. Each
        // queued answer is used once, front first.
        if (answers.empty())
            return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }

    std::vector<Box> boxes;
    std::deque<bool> answers;
};

} // namespace kordan::test
