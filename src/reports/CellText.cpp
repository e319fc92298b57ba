/*
 * Splits a cell's text into display lines: its own '\n' breaks always, plus word wrapping by
 * QTextLayout when keepLines is false. widestLine measures the unwrapped lines so that a caller
 * can compare the text with a width.
 */
#include "reports/CellText.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace kordan::reports {

QStringList cellLines(const QString& text, const QFont& font, QPaintDevice* device, double width,
                      bool keepLines) {
    const QStringList paragraphs = text.split(u'\n');
    if (keepLines)
        return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        // An empty paragraph is kept as a blank line without being laid out.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is held at 1 or more, so a zero or negative column width still gives a
            // line width to wrap against.
            line.setLineWidth(std::max(1.0, width));
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace()) // the break between words
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}

double widestLine(const QString& text, const QFont& font, QPaintDevice* device) {
    const QFontMetricsF fm(font, device);
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

} // namespace kordan::reports
