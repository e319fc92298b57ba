#include "devices/ClockFace.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kordan::devices {
namespace {

const QRgb Background = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Grey = qRgb(128, 128, 128);
const QRgb Navy = qRgb(0, 0, 128);
const QRgb Maroon = qRgb(128, 0, 0);

QImage face(QSize size, const QDateTime& time) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::green); // anything the face leaves unpainted shows
    QPainter p(&img);
    paintClockFace(p, size, time, QColor(Background));
    return img;
}

int count(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

// Pixels of a colour in one column or one row: the width of a hand crossing it.
int column(const QImage& img, int x, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += img.pixel(x, y) == colour;
    return n;
}

int row(const QImage& img, int y, QRgb colour) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += img.pixel(x, y) == colour;
    return n;
}

// Colours met walking from the centre along an angle, at whole pixels.
QRgb along(const QImage& img, const ClockGeometry& g, double degrees, double length) {
    const double a = degrees * 0.01745329;
    return img.pixel(int(g.cx + length * std::sin(a)), int(g.cy - length * std::cos(a)));
}

TEST(ClockFace, Geometry) {
    struct Case {
        QSize box;
        int r, cx, cy;
    };
    for (Case c : {Case{{209, 122}, 56, 104, 61}, Case{{205, 122}, 56, 102, 61},
                   Case{{100, 100}, 45, 50, 50}, Case{{80, 200}, 35, 40, 40}}) {
        ClockGeometry g = clockGeometry(c.box);
        EXPECT_EQ(g.r, c.r) << c.box.width() << "x" << c.box.height();
        EXPECT_EQ(g.cx, c.cx) << c.box.width() << "x" << c.box.height();
        EXPECT_EQ(g.cy, c.cy) << c.box.width() << "x" << c.box.height();
    }
    EXPECT_EQ(hourHandAngle(QTime(11, 59, 59)), 354);
    EXPECT_EQ(hourHandAngle(QTime(0, 0)), 0);
    EXPECT_EQ(hourHandAngle(QTime(12, 0)), 0);
    EXPECT_EQ(hourHandAngle(QTime(15, 24)), 102);
}

TEST(ClockFace, NullTimeDrawsTheDialOnly) {
    QImage img = face({209, 122}, QDateTime());
    EXPECT_EQ(count(img, qRgb(0, 255, 0)), 0); // the whole box is painted
    EXPECT_EQ(count(img, Navy), 0);
    EXPECT_EQ(count(img, Maroon), 0);
    EXPECT_GT(count(img, Black), 0);
}

TEST(ClockFace, HandsAtTheirAnglesWithTheirWidths) {
    const QSize box(209, 122);
    const ClockGeometry g = clockGeometry(box);
    // 03:00:30 - hour hand right, minute hand up, second hand down.
    QImage img = face(box, QDateTime(QDate(2026, 1, 1), QTime(3, 0, 30)));
    EXPECT_EQ(along(img, g, 90, 0.4 * g.r), Navy);
    EXPECT_EQ(along(img, g, 0, 0.7 * g.r), Navy);
    EXPECT_EQ(along(img, g, 180, 0.8 * g.r), Maroon);
    // Beyond its length the hour hand has left the face.
    EXPECT_EQ(along(img, g, 90, 0.75 * g.r), Background);

    // Hands 5 (hour) and 1 (second) pixels wide at r >= 50.
    EXPECT_EQ(column(img, g.cx + 20, Navy), 5);
    EXPECT_EQ(row(img, g.cy + 30, Maroon), 1);
}

TEST(ClockFace, SecondHandLiesOnTop) {
    const QSize box(209, 122);
    const ClockGeometry g = clockGeometry(box);
    QImage img = face(box, QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)));
    EXPECT_EQ(along(img, g, 0, 0.3 * g.r), Maroon);
    EXPECT_EQ(img.pixel(g.cx + 1, g.cy - 15), Navy); // the wider hands show beside it
}

TEST(ClockFace, DialMarksDependOnTheRadius) {
    struct Case {
        QSize box;
        bool circles;     // hour marks as small grey circles
        bool minuteMarks; // single pixels between the hours
    };
    for (Case c : {Case{{209, 122}, true, false}, Case{{85, 85}, false, false},
                   Case{{140, 140}, true, true}}) {
        const ClockGeometry g = clockGeometry(c.box);
        QImage img = face(c.box, QDateTime());
        const QPoint minute = facePoint(g, 6, g.r, 0.0174533);
        EXPECT_EQ(count(img, Grey) > 0, c.circles) << c.box.width();
        EXPECT_EQ(img.pixel(minute) == Black, c.minuteMarks) << c.box.width();
        // Without circles the dial is the 12 single hour pixels.
        if (!c.circles) {
            EXPECT_EQ(count(img, Black), 12) << c.box.width();
        }
    }
}

TEST(ClockFace, SmallFacesHaveThinnerHands) {
    const QSize box(100, 100); // r = 45
    const ClockGeometry g = clockGeometry(box);
    QImage img = face(box, QDateTime(QDate(2026, 1, 1), QTime(3, 0, 30)));
    EXPECT_EQ(column(img, g.cx + 12, Navy), 3); // hour hand
    EXPECT_EQ(row(img, g.cy - 20, Navy), 2);    // minute hand
}

} // namespace
} // namespace kordan::devices
