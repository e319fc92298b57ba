/*
 * Draws the program's picture with QPainter and builds the fixed-size about box around it: the
 * picture on the left, four text labels on the right that showVersion fills, and an OK button
 * that, like Enter, accepts the box.
 */
#include "window/TFAbout.h"

#include "app/VersionInfo.h"
#include "window/Widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QToolButton>

namespace kordan {

QPixmap programPicture(const QSize& size) {
    // Every coordinate is a fraction of size, so the picture scales to any size; outside the plate
    // it stays transparent.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    // holder plate
    QRectF plate(w * 0.08, h * 0.05, w * 0.84, h * 0.9);
    QLinearGradient plateFill(plate.topLeft(), plate.bottomRight());
    plateFill.setColorAt(0, QColor(60, 90, 140));
    plateFill.setColorAt(1, QColor(25, 40, 75));
    p.setPen(Qt::NoPen);
    p.setBrush(plateFill);
    p.drawRoundedRect(plate, w * 0.12, w * 0.12);

    // the steel button
    const qreal r = w * 0.32;
    QPointF c(w / 2, h * 0.38);
    // The gradient's centre lies up and left of the button's centre, giving the steel its
    // highlight at the upper left.
    QRadialGradient steel(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
    steel.setColorAt(0, QColor(245, 245, 245));
    steel.setColorAt(0.5, QColor(170, 175, 185));
    steel.setColorAt(1, QColor(90, 95, 105));
    p.setBrush(steel);
    p.setPen(QPen(QColor(40, 40, 45), 2));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 125, 135), 1.5));
    p.drawEllipse(c, r * 0.72, r * 0.72);

    // name
    QFont f = p.font();
    f.setBold(true);
    // The name is drawn 11 percent of the height tall, the line under it 8 percent.
    f.setPixelSize(int(h * 0.11));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, h * 0.68, w, h * 0.14), Qt::AlignCenter, ui::text("Кордан"));
    f.setPixelSize(int(h * 0.08));
    p.setFont(f);
    p.setPen(QColor(200, 215, 240));
    p.drawText(QRectF(0, h * 0.8, w, h * 0.1), Qt::AlignCenter, "3");
    return pm;
}

TFAbout::TFAbout(QWidget* parent) : QDialog(parent) {
    ui::fixedDialog(this, "FAbout", ui::text("О программе"), QSize(482, 209));

    ImgAbout = ui::label(this, "ImgAbout", {});
    ImgAbout->setGeometry(16, 16, 139, 179);
    // The picture is drawn at the label's own size, 139 x 179.
    ImgAbout->setPixmap(programPicture(QSize(139, 179)));
    const int tops[] = {24, 48, 72, 96};
    QLabel** labels[] = {&L1, &L2, &L3, &L4};
    const char* names[] = {"L1", "L2", "L3", "L4"};
    // Each label is placed at its top from tops and stored through labels into its member.
    for (int i = 0; i < 4; ++i) {
        *labels[i] = ui::label(this, names[i], {});
        (*labels[i])->setGeometry(184, tops[i], 290, 20);
    }
    BOk = ui::pictureButton(this, "BOk", "OK", "dialog-ok");
    BOk->move(352, 136);
    connect(BOk, &QToolButton::clicked, this, &QDialog::accept);
}

void TFAbout::keyPressEvent(QKeyEvent* e) {
    // Both the main Enter key and the keypad's press OK; any other key goes to QDialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        BOk->click();
    else
        QDialog::keyPressEvent(e);
}

void TFAbout::showVersion(const VersionInfo& v) {
    L1->setText(v.fileDescription + " " + v.productVersion);
    L2->setText(v.comments);
    L3->setText(ui::text("Версия файла ") + v.fileVersion);
    L4->setText(v.legalCopyright);
    // Each label's accessible name is its text, so the version facts are heard.
    for (QLabel* l : {L1, L2, L3, L4})
        l->setAccessibleName(l->text());
}

} // namespace kordan
