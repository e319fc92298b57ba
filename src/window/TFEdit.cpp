/*
 * Builds the fixed-size edit window: two titled fields, only the second editable, with save and
 * cancel buttons. prepare() lays out the fields and disables save; user edits of E2 enable it
 * again.
 */
#include "window/TFEdit.h"

#include "window/Widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kordan {

TFEdit::TFEdit(QWidget* parent) : QDialog(parent) {
    ui::fixedDialog(this, "FEdit", ui::text("Редактирование данных"), QSize(554, 169));

    L1 = ui::label(this, "L1", {});
    L1->move(16, 19);
    L2 = ui::label(this, "L2", {});
    L2->move(16, 59);
    E1 = new QLineEdit(this);
    ui::name(E1, "E1");
    E1->setGeometry(112, 16, 121, 21);
    E1->setEnabled(false);
    E2 = new QLineEdit(this);
    ui::name(E2, "E2");
    E2->setGeometry(112, 56, 425, 21);
    L1->setBuddy(E1);
    L2->setBuddy(E2);
    NxBApply = ui::pictureButton(this, "NxBApply", ui::text("Сохранить"), "document-save");
    NxBApply->move(296, 96);
    NxBCancel = ui::pictureButton(this, "NxBCancel", ui::text("Отмена"), "process-stop");
    NxBCancel->move(424, 96);

    // textEdited fires on typing only, not on setText, so filling E2 leaves save disabled.
    connect(E2, &QLineEdit::textEdited, this, &TFEdit::E2Change);
    connect(NxBApply, &QToolButton::clicked, this, &TFEdit::saveClick);
    connect(NxBCancel, &QToolButton::clicked, this, &QDialog::reject);
}

void TFEdit::saveClick() {
    // Without a Save hook the window closes as accepted.
    if (!Save || Save(E2->text()))
        accept();
}

void TFEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (NxBApply->isEnabled())
            NxBApply->click();
        // Enter is consumed even while save is disabled, so it never reaches QDialog.
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFEdit::E2Change() {
    NxBApply->setEnabled(true);
}

void TFEdit::prepare() {
    // The fields start after the longer title, however wide the desktop font makes it.
    L1->adjustSize();
    L2->adjustSize();
    // Example: titles 120 pixels wide put the fields at 144 and give E2 393 pixels, keeping its
    // right edge at 537; narrow titles keep the fields at 112.
    const int x = qMax(112, 16 + qMax(L1->width(), L2->width()) + 8);
    E1->setGeometry(x, 16, 121, 21);
    E2->setGeometry(x, 56, 537 - x, 21);
    NxBApply->setEnabled(false);
    E2->setFocus();
}

} // namespace kordan
