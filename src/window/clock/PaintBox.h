#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace kordan {

// A box whose picture is drawn by calls from outside, not by its own paint handler; the
// last picture is kept and shown again when the box is uncovered.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // Draws a new picture of the box's current size.
    void draw(const std::function<void(QPainter&)>& painter);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
};

} // namespace kordan
