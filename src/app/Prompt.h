#pragma once

#include <QString>

namespace kordan {

// Message boxes and questions, so that cores and handlers can be tested without a screen.
// Texts and captions are the program's own; icons follow the kind of call.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual void information(const QString& text, const QString& caption) = 0;
    virtual void warning(const QString& text, const QString& caption) = 0;
    virtual void error(const QString& text, const QString& caption) = 0;
    // Yes and No, No the default; true for Yes.
    virtual bool question(const QString& text, const QString& caption) = 0;
};

} // namespace kordan
