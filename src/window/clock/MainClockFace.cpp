/*
 * Paints the clock face into a PaintBox at the box's size, with the given time and the palette's
 * Base colour as background.
 */
#include "devices/ClockFace.h"
#include "window/TFMain.h"
#include "window/clock/PaintBox.h"

namespace kordan {

void TFMain::DrawClock(PaintBox* Box, const QDateTime& Time) {
    const QColor window = Box->palette().color(QPalette::Base);
    Box->draw([&](QPainter& p) { devices::paintClockFace(p, Box->size(), Time, window); });
}

} // namespace kordan
