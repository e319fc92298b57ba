/*
 * A modeless progress window that long operations drive through the Progress interface. start
 * shows it with a caption, a step text and an empty bar. setStep, setPosition and advance update
 * it, and finish hides it. Every maximum and position goes through the progressrule checks before
 * it reaches the bar. After each visible change, pending non-input events run, so the window
 * repaints while the operation keeps the thread busy. running_ holds a RunningOperation from the
 * first start until finish.
 */
#include "window/TFWait.h"

#include "window/Widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

namespace kordan {

TFWait::TFWait(QWidget* parent) : QDialog(parent) {
    setObjectName("FWait");
    setModal(false);
    setFixedSize(323, 108);
    // CustomizeWindowHint with only WindowTitleHint gives a title bar with no close, minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LIteration = ui::label(this, "LIteration", {});
    LIteration->setGeometry(8, 8, 305, 25);
    LIteration->setWordWrap(true);
    PBShow = new QProgressBar(this);
    ui::name(PBShow, "PBShow");
    PBShow->setGeometry(8, 48, 305, 17);
    PBShow->setTextVisible(false);
    Label2 = ui::label(this, "Label2", ui::text("Пожалуйста, подождите..."));
    Label2->move(8, 80);
}

void TFWait::start(const QString& caption, const QString& step, int maximum) {
    // A start made while an operation already runs keeps the existing RunningOperation instead of
    // making a second one; only finish ends it.
    if (!running_)
        running_.emplace();
    setWindowTitle(caption);
    LIteration->setText(step);
    progressrule::checkMaximum(maximum);
    PBShow->setMaximum(maximum);
    PBShow->setValue(0);
    show();
    raise();
    // The window is painted here, before the caller's work continues, so it is on screen from the
    // first step.
    paintNow();
}

void TFWait::setStep(const QString& step) {
    LIteration->setText(step);
    paintNow();
}

// A broken progress rule is reported and the bar held in range (see app/Progress.h).
void TFWait::setMaximum(int maximum) {
    progressrule::checkMaximum(maximum);
    const int value = PBShow->value();
    PBShow->setMaximum(maximum); // a value out of the new range resets the bar
    // For example, at value 80 and a new maximum of 50, Qt has just reset the bar, so the position
    // is put back as progressrule allows rather than left empty.
    if (value > maximum)
        PBShow->setValue(progressrule::checkedPosition(value, maximum));
}

void TFWait::setPosition(int position) {
    PBShow->setValue(progressrule::checkedPosition(position, PBShow->maximum()));
    paintNow();
}

void TFWait::advance(int by) {
    PBShow->setValue(progressrule::checkedPosition(PBShow->value() + by, PBShow->maximum()));
    paintNow();
}

void TFWait::finish() {
    hide();
    // The window is hidden before the RunningOperation ends.
    running_.reset();
}

void TFWait::closePending() {
    Label2->setText(ui::text("Программа закроется после этой операции..."));
    Label2->adjustSize();
}

void TFWait::paintNow() {
    // User input is left queued, so clicks and keys cannot start other handlers in the middle of
    // an operation, while paint and other events still run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The window goes away only when the operation ends, not by the user's hand.
void TFWait::closeEvent(QCloseEvent* e) {
    // Once finish has hidden the window, a close event is no longer refused.
    if (isVisible())
        e->ignore();
}

void TFWait::keyPressEvent(QKeyEvent* e) {
    // Escape would reject the QDialog and hide it, so the key is swallowed.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

} // namespace kordan
