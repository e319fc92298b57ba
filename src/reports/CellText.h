#pragma once

// The lines a cell's text takes in a column: its own line breaks, and breaks between words
// (or inside a word too long for the column) where the text may wrap.
#include <QFont>
#include <QStringList>

class QPaintDevice;

namespace kordan::reports {

// The lines of text set in font on device within width device pixels. With keepLines only
// the text's own line breaks count.
QStringList cellLines(const QString& text, const QFont& font, QPaintDevice* device, double width,
                      bool keepLines);

// The advance of the widest of the text's own lines.
double widestLine(const QString& text, const QFont& font, QPaintDevice* device);

} // namespace kordan::reports
