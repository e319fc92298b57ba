#include "window/QtPrompt.h"

#include <QMessageBox>

namespace kordan {

namespace {

// The program's texts keep the Windows line break; a box shows one break for it.
QString shown(const QString& text) {
    return QString(text).replace("\r\n", "\n");
}

} // namespace

void QtPrompt::information(const QString& text, const QString& caption) {
    QMessageBox::information(owner_, caption, shown(text));
}

void QtPrompt::warning(const QString& text, const QString& caption) {
    QMessageBox::warning(owner_, caption, shown(text));
}

void QtPrompt::error(const QString& text, const QString& caption) {
    QMessageBox::critical(owner_, caption, shown(text));
}

bool QtPrompt::question(const QString& text, const QString& caption) {
    return QMessageBox::question(owner_, caption, shown(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kordan
