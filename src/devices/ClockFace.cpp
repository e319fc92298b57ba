/*
 * Paints an analogue clock face with QPainter. clockGeometry fits a square face into the box,
 * facePoint turns an angle and a length into a pixel, and paintClockFace uses both for the dial
 * marks and the three hands.
 */
#include "devices/ClockFace.h"

#include <QPainter>
#include <cmath>

namespace kordan::devices {

namespace {

constexpr double DialRadians = 0.0174533;
constexpr double HandRadians = 0.01745329;
const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor Grey(128, 128, 128);

void hand(QPainter& p, const ClockGeometry& g, double degrees, double length, int width,
          const QColor& colour) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPoint(g.cx, g.cy), facePoint(g, degrees, length, HandRadians));
}

} // namespace

ClockGeometry clockGeometry(QSize box) {
    const int m = qMin(box.width(), box.height());
    // Keeps 5 pixels on each side of the shorter edge: a 200×120 box gives r 55 and centre (100,
    // 60), centred horizontally and 5 pixels from the top.
    const int r = (m - 10) / 2;
    return {r, r + (box.width() - m + 10) / 2, r + 5};
}

QPoint facePoint(const ClockGeometry& g, double degrees, double length, double radiansPerDegree) {
    const double a = degrees * radiansPerDegree;
    // Truncation toward zero, not rounding, picks the pixel.
    return QPoint(int(std::trunc(g.cx + length * std::sin(a))),
                  int(std::trunc(g.cy - length * std::cos(a))));
}

int hourHandAngle(const QTime& t) {
    // At 3:25 this gives 90 + (25/12)·6 = 102 degrees.
    return (t.hour() % 12) * 30 + (t.minute() / 12) * 6;
}

void paintClockFace(QPainter& p, QSize box, const QDateTime& time, const QColor& background) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), box), background);

    const ClockGeometry g = clockGeometry(box);
    p.setBrush(Grey);
    for (int a = 0; a < 360; a += 6) {
        const QPoint pt = facePoint(g, a, g.r, DialRadians);
        // A mark every 6 degrees. Hours are 4-pixel circles from radius 40 on and single pixels
        // below that; minute marks appear only from radius 60 on.
        if (a % 30 == 0 && g.r >= 40) {
            p.setPen(QPen(Qt::black, 0));
            p.drawEllipse(QRect(pt.x() - 2, pt.y() - 2, 4, 4));
        } else if (a % 30 == 0 || g.r >= 60) {
            p.setPen(Qt::NoPen);
            p.fillRect(QRect(pt, QSize(1, 1)), Qt::black);
        }
    }
    if (time.isNull())
        return;

    const QTime t = time.time();
    const bool large = g.r >= 50;
    hand(p, g, hourHandAngle(t), 0.6 * g.r, large ? 5 : 3, Navy);
    hand(p, g, t.minute() * 6, 0.9 * g.r, large ? 3 : 2, Navy);
    hand(p, g, t.second() * 6, 0.95 * g.r, 1, Maroon);
}

} // namespace kordan::devices
