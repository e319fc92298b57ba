#pragma once

#include "app/OperationLog.h"

#include <QColor>

class QTextEdit;

namespace kordan {

// The operation log written into a read-only rich text box.
class RichTextLog : public OperationLog {
public:
    explicit RichTextLog(QTextEdit* edit);

    // Paragraph line spacing as a factor of the line height (1.25 in the program).
    void setLineSpacing(double factor);

    void clear() override;
    void title(const QString& text) override;
    void line(const QString& text) override;
    void errorLine(const QString& text) override;
    void append(const QString& text, LogColour colour, int index = -1) override;
    void finalLine(const QString& text) override;
    int lineCount() const override { return lines_; }
    // Since the last clear(), the log has reported a failure: a red piece, or a final line
    // other than success.
    bool reportsFault() const { return fault_; }

    QColor colourOf(LogColour c) const;

private:
    void addLine(const QString& text, bool bold, LogColour colour);

    QTextEdit* edit_;
    QColor default_;
    double spacing_ = 1.0;
    int lines_ = 0;
    bool fault_ = false;
};

} // namespace kordan
