/*
 * Shows the program's prompts as Qt message boxes parented to owner_, which may be null or set
 * later through setOwner().
 */
#pragma once

#include "app/Prompt.h"

class QWidget;

namespace kordan {

// Message boxes on the screen.
class QtPrompt : public Prompt {
public:
    explicit QtPrompt(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    void information(const QString& text, const QString& caption) override;
    void warning(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    bool question(const QString& text, const QString& caption) override;

private:
    // Parent of every box; null leaves the boxes without a parent window.
    QWidget* owner_;
};

} // namespace kordan
