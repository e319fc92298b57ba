/*
 * Writes the operation log into a QTextEdit, one text block per log line, keeping a line count and
 * a fault flag that clear() resets. Every new line goes through addLine, and append() adds
 * coloured text to the end of an existing line.
 */
#include "window/RichTextLog.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kordan {

namespace {

QTextCharFormat charFormat(bool bold, const QColor& colour) {
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(colour);
    return f;
}

} // namespace

RichTextLog::RichTextLog(QTextEdit* edit) : edit_(edit) {
    // The default colour is the text colour of the box's palette, read again on every clear().
    default_ = edit_->palette().color(QPalette::Text);
}

void RichTextLog::setLineSpacing(double factor) {
    spacing_ = factor;
    QTextCursor c(edit_->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    // The factor becomes a proportional line height in percent: 1.25 gives 125.
    bf.setLineHeight(spacing_ * 100, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(bf);
}

QColor RichTextLog::colourOf(LogColour c) const {
    switch (c) {
    case LogColour::Blue:
        return QColor(0, 0, 255);
    case LogColour::Red:
        return QColor(255, 0, 0);
    case LogColour::Default:
        break;
    }
    return default_;
}

void RichTextLog::clear() {
    default_ = edit_->palette().color(QPalette::Text);
    edit_->clear();
    lines_ = 0;
    fault_ = false;
    // The kept spacing is applied again to the emptied document.
    setLineSpacing(spacing_);
}

void RichTextLog::addLine(const QString& text, bool bold, LogColour colour) {
    fault_ = fault_ || colour == LogColour::Red;
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::End);
    // The first line fills the document's existing empty block; each later one opens a new block
    // with the spacing, starting in the default colour and normal weight.
    if (lines_ > 0) {
        QTextBlockFormat bf;
        bf.setLineHeight(spacing_ * 100, QTextBlockFormat::ProportionalHeight);
        c.insertBlock(bf, charFormat(false, default_));
    }
    c.insertText(text, charFormat(bold, colourOf(colour)));
    ++lines_;
    edit_->ensureCursorVisible();
}

void RichTextLog::title(const QString& text) {
    addLine(text, true, LogColour::Default);
}

void RichTextLog::line(const QString& text) {
    addLine(text, false, LogColour::Default);
}

void RichTextLog::finalLine(const QString& text) {
    fault_ = fault_ || text != logtext::Succeeded;
    title(text);
}

void RichTextLog::errorLine(const QString& text) {
    addLine(text, false, LogColour::Red);
}

void RichTextLog::append(const QString& text, LogColour colour, int index) {
    if (index < 0)
        index = lines_ - 1;
    if (index < 0 || index >= lines_)
        return;
    fault_ = fault_ || colour == LogColour::Red;
    QTextBlock block = edit_->document()->findBlockByNumber(index);
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(text, charFormat(false, colourOf(colour)));
}

} // namespace kordan
