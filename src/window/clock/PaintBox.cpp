/*
 * Keeps an RGB32 image of the widget's size. draw lets a caller paint into it and then asks for a
 * repaint, and paintEvent fills the box with the window brush before copying the image onto it.
 */
#include "window/clock/PaintBox.h"

#include <QPainter>

namespace kordan {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::draw(const std::function<void(QPainter&)>& painter) {
    if (picture_.size() != size())
        picture_ = QImage(size(), QImage::Format_RGB32);
    QPainter p(&picture_);
    painter(p);
    update();
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, picture_);
}

} // namespace kordan
