/*
 * Builders that create the program's controls with a fixed look and naming. Each builder sets
 * objectName through name() and gives captioned controls their caption as accessible name. Icons
 * come from the desktop theme, and a style picture stands in when the theme has none. FitLabel and
 * pictureButton shrink their font in 0.5-point steps, down to 6.5 points, so that long text fits.
 * WaitCursor pairs each override cursor it sets with one restore.
 */
#include "window/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan::ui {

namespace {

// Looks the name up in the current theme first. Names missing from both the theme and the table
// get the style's generic file icon.
QIcon themeIcon(const char* icon) {
    const QString name = QString::fromLatin1(icon);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // Themes that lack a name get the style's picture for the same purpose.
    static const QHash<QString, QStyle::StandardPixmap> styleIcons = {
        {"dialog-ok", QStyle::SP_DialogOkButton},
        {"process-stop", QStyle::SP_DialogCancelButton},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"help-browser", QStyle::SP_DialogHelpButton},
        {"dialog-information", QStyle::SP_MessageBoxInformation},
    };
    return QApplication::style()->standardIcon(styleIcons.value(name, QStyle::SP_FileIcon));
}

} // namespace

void useIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    // Adds every "icons" folder found under the generic data locations, skipping any already in
    // the search path, so locally installed themes can be found.
    const QStringList dataDirs = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory);
    for (const QString& dir : dataDirs)
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName("Tango");
    // An empty theme name or plain hicolor is replaced by Tango. Other desktop themes are kept,
    // with Tango as the fallback for icons they lack.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
        QIcon::setThemeName("Tango");
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void name(QWidget* w, const char* objectName, const QString& caption) {
    w->setObjectName(QString::fromLatin1(objectName));
    // An empty caption leaves the accessible name as it was.
    if (!caption.isEmpty())
        w->setAccessibleName(caption);
}

void fixedDialog(QDialog* d, const char* objectName, const QString& caption, const QSize& size) {
    d->setObjectName(QString::fromLatin1(objectName));
    d->setWindowTitle(caption);
    d->setFixedSize(size);
    // These flags replace the defaults: a title and a close button only, and on Windows a thin,
    // non-resizable frame.
    d->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint);
}

QToolButton* pictureButton(QWidget* parent, const char* objectName, const QString& caption,
                           const char* icon, const QString& hint) {
    auto* b = new QToolButton(parent);
    name(b, objectName, caption);
    b->setText(caption);
    b->setIcon(themeIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(ButtonWidth, ButtonHeight);
    // A long caption in a wide desktop font gets a smaller font rather than an ellipsis.
    QFont f = b->font();
    // Shrinks until the caption fits the button width less 8 pixels, or until the font reaches 6.5
    // points. A too-wide 9-point caption tries 8.5, 8, 7.5, 7 and stops at 6.5 at the latest. A
    // font set in pixels reports a point size of -1, so the loop does not run.
    while (QFontMetrics(f).horizontalAdvance(caption) > ButtonWidth - 8 && f.pointSizeF() > 6.5) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        b->setFont(f);
    }
    b->setAutoRaise(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QSize FitLabel::minimumSizeHint() const {
    // A minimum width of 0 keeps the label from forcing its window wider. The height stays that of
    // a plain QLabel.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void FitLabel::setText(const QString& text, const QString& detail) {
    detail_ = detail;
    // Records which text the detail belongs to. A later plain setText changes text() without
    // clearing detail_, and paintEvent then stops using the detail.
    detailOf_ = text;
    QLabel::setText(text);
}

void FitLabel::paintEvent(QPaintEvent*) {
    const QRect r = contentsRect();
    QFont f = font();
    // Uses the same shrink rule as pictureButton, measured against the contents width. A text
    // still too wide at 6.5 points is cut with an ellipsis below.
    while (QFontMetrics(f).horizontalAdvance(text()) > r.width() && f.pointSizeF() > 6.5)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    QPainter p(this);
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, r.width());
    p.drawText(r, int(alignment() | Qt::AlignVCenter), shown);
    // The tooltip is the detail while its own text is shown. Otherwise it is the full text when
    // that text was cut, and empty when it fits.
    if (!detail_.isEmpty() && detailOf_ == text())
        setToolTip(detail_);
    else
        setToolTip(shown == text() ? QString() : text());
}

QLabel* label(QWidget* parent, const char* objectName, const QString& caption, bool bold) {
    auto* l = new QLabel(caption, parent);
    // A label's accessible name is its current text: a value label is heard as it reads.
    l->setObjectName(QString::fromLatin1(objectName));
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

QLabel* notConnectedLabel(QWidget* page, const char* objectName, const QString& text) {
    QLabel* l = label(page, objectName, text);
    QFont f = l->font();
    f.setPixelSize(19);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("color: #808080;");
    return l;
}

QWidget* whitePanel(QWidget* page, const char* objectName) {
    auto* p = new QWidget(page);
    name(p, objectName);
    // With the background filled in the white Window colour, the panel hides what lies under it.
    // It starts hidden, so the label shows.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    p->hide();
    return p;
}

// A page holding the "not connected" label with a white panel over it.
void stack(QWidget* page, QLabel* label, QWidget* panel) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(label, 0, 0);
    // Both widgets share cell 0,0 with no margins, so they overlap at the page's full size.
    grid->addWidget(panel, 0, 0);
}

QTextEdit* logEdit(QWidget* parent, const char* objectName) {
    auto* e = new QTextEdit(parent);
    name(e, objectName, ui::text("Журнал операций"));
    e->setReadOnly(true);
    e->setFrameShape(QFrame::NoFrame);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setLineWrapMode(QTextEdit::NoWrap);
    return e;
}

// The log fills its group box, 8 pixels in from the sides.
void logInBox(QGroupBox* box, QTextEdit* log) {
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(8, 16, 8, 6);
    v->addWidget(log);
}

QDateEdit* datePicker(QWidget* parent, const char* objectName, const QDate& earliest) {
    auto* d = new QDateEdit(parent);
    name(d, objectName);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd.MM.yyyy");
    // Dates before earliest cannot be typed or picked.
    d->setMinimumDate(earliest);
    return d;
}

WaitCursor::WaitCursor() {
    // Override cursors stack: each WaitCursor pushes one and its destructor pops one, so nested
    // WaitCursors restore the cursor in the right order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace kordan::ui
