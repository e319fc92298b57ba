#pragma once

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QSize>

class QPainter;

namespace kordan::devices {

// Where a face sits in a box of the given size: radius and centre, in whole pixels.
struct ClockGeometry {
    int r;
    int cx;
    int cy;
};

ClockGeometry clockGeometry(QSize box);

// The point at angle degrees clockwise from twelve o'clock and length pixels from the centre;
// radiansPerDegree differs slightly between the dial and the hands.
QPoint facePoint(const ClockGeometry& g, double degrees, double length, double radiansPerDegree);

// Angles of the hands, in degrees: the hour hand moves one 6-degree step every 12 minutes.
int hourHandAngle(const QTime& t);

// Paints a whole face without smoothing: background, dial, and the hands unless time is null
// (the clock is unavailable).
void paintClockFace(QPainter& p, QSize box, const QDateTime& time, const QColor& background);

} // namespace kordan::devices
