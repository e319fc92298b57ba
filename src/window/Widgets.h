#pragma once

// Small builders for the controls of the program's windows. Every control gets its
// program name as objectName, for the tests; what assistive tools hear is what a person
// sees: a control's caption, a label's current text, a field's label.
#include <QDate>
#include <QString>

class QCheckBox;
class QDateEdit;
class QDialog;
class QSize;
class QGroupBox;
class QRadioButton;
class QTextEdit;
class QToolButton;
class QWidget;

#include <QLabel>
#include <QRadioButton>

namespace kordan::ui {

// A one-line label that never widens its window: a text longer than the room it has is
// drawn in a smaller font (down to 6.5 points), then cut with an ellipsis; the whole text
// stays its accessible text and its tooltip.
class FitLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // Shows text with a longer explanation as its tooltip, for as long as text is shown.
    void setText(const QString& text, const QString& detail);
    using QLabel::setText;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString detail_;
    QString detailOf_; // the text the detail explains
};

constexpr int ButtonWidth = 113;
constexpr int ButtonHeight = 57;

QString text(const char* utf8);

// The desktop's own icon theme; Tango where the desktop names none. Call before the
// windows are built.
void useIconTheme();

// A 113 x 57 push button with a picture above its caption; icon is a freedesktop icon name.
QToolButton* pictureButton(QWidget* parent, const char* name, const QString& caption,
                           const char* icon, const QString& hint = {});
QLabel* label(QWidget* parent, const char* name, const QString& caption, bool bold = false);
QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, bool checked);
QRadioButton* radioButton(QWidget* parent, const char* name, const QString& caption);
// A dialog of fixed size with only the close button in its title bar.
void fixedDialog(QDialog* d, const char* objectName, const QString& caption, const QSize& size);
// The objectName, and the caption (when there is one) as accessible name.
void name(QWidget* w, const char* objectName, const QString& caption = {});

// The grey "not connected" text of a device tab.
QLabel* notConnectedLabel(QWidget* page, const char* objectName, const QString& text);
// The white panel of a device tab, hidden until the device is on the reader.
QWidget* whitePanel(QWidget* page, const char* objectName);
// A page holding the "not connected" label with the white panel over it.
void stack(QWidget* page, QLabel* label, QWidget* panel);
// An operation log: read-only rich text without wrapping, both scroll bars always shown.
QTextEdit* logEdit(QWidget* parent, const char* objectName);
// The log fills its group box, 8 pixels in from the sides.
void logInBox(QGroupBox* box, QTextEdit* log);
// The earliest date a date field offers.
inline const QDate EarliestDate(2005, 1, 1);
// A date field with a calendar, dd.MM.yyyy, from earliest on.
QDateEdit* datePicker(QWidget* parent, const char* objectName,
                      const QDate& earliest = EarliestDate);

// The wait cursor for as long as it lives: over work that holds the window a while.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs handler on w when b becomes checked.
template <class Window> void onChecked(QRadioButton* b, Window* w, void (Window::*handler)()) {
    QObject::connect(b, &QRadioButton::toggled, w, [w, handler](bool on) {
        if (on)
            (w->*handler)();
    });
}

} // namespace kordan::ui
