/*
 * Creates the window's widgets under a parent, giving each one an object name and an accessible
 * name in a single step. Every factory allocates with new under the given parent, which then owns
 * the widget under Qt's parent-child rule.
 */
#include "app/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace kordan::ui {

namespace {

QIcon themeIcon(const char* icon) {
    // The style's generic file icon is used when the icon theme has no icon of this name, so a
    // button still gets an image.
    QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return QIcon::fromTheme(QString::fromLatin1(icon), fallback);
}

} // namespace

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void name(QWidget* w, const char* objectName, const QString& caption) {
    w->setObjectName(QString::fromLatin1(objectName));
    // An empty caption, e.g. on an icon-only widget, falls back to the object name as the
    // accessible name.
    w->setAccessibleName(caption.isEmpty() ? QString::fromLatin1(objectName) : caption);
}

QToolButton* pictureButton(QWidget* parent, const char* objectName, const QString& caption,
                           const char* icon, const QString& hint) {
    auto* b = new QToolButton(parent);
    name(b, objectName, caption);
    b->setText(caption);
    b->setIcon(themeIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Every picture button gets the same fixed ButtonWidth by ButtonHeight size, whatever the
    // length of its caption.
    b->setFixedSize(ButtonWidth, ButtonHeight);
    b->setAutoRaise(false);
    // No tooltip is set when the hint is empty.
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLabel* label(QWidget* parent, const char* objectName, const QString& caption, bool bold) {
    auto* l = new QLabel(caption, parent);
    name(l, objectName, caption);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QGroupBox* groupBox(QWidget* parent, const char* objectName, const QString& caption) {
    auto* g = new QGroupBox(caption, parent);
    name(g, objectName, caption);
    return g;
}

QCheckBox* checkBox(QWidget* parent, const char* objectName, const QString& caption, bool checked) {
    auto* c = new QCheckBox(caption, parent);
    name(c, objectName, caption);
    c->setChecked(checked);
    return c;
}

QRadioButton* radioButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* r = new QRadioButton(caption, parent);
    name(r, objectName, caption);
    return r;
}

} // namespace kordan::ui
