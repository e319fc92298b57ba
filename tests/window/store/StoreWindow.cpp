/*
 * Implements the StoreWindowTest fixture. create() replaces the WindowSet over the scratch folder,
 * and start() then opens the main store as the first activation does. The remaining helpers read
 * grids and lists through the global FMain, and drain the recorded message boxes. answerEdit
 * drives a modal edit dialog from a zero-delay timer, so it must be called before the action that
 * opens the dialog.
 */
#include "window/store/StoreWindow.h"

#include "app/OperationLog.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "support/WidgetLookup.h"
#include "window/TFEdit.h"
#include "window/TFMain.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace kordan::test {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void StoreWindowTest::SetUp() {
    // The Russian locale makes dates and numbers format the way the tests expect. TearDown puts
    // back the C locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void StoreWindowTest::TearDown() {
    ws.reset();
    // Pending events are processed only after ws is destroyed, so leftover timers find FMain and
    // FEdit gone.
    QApplication::processEvents(); // timers a test left behind find no dialog
    QLocale::setDefault(QLocale::c());
}

void StoreWindowTest::create() {
    // The old set is destroyed before the new one is built, because the global window pointers can
    // refer to only one set.
    ws.reset(); // the window pointers belong to one set at a time
    ws = std::make_unique<WindowSet>(state, prompt, world.outside(dir.path()));
}

void StoreWindowTest::start() {
    create();
    FMain->OpenBase(true);
}

std::shared_ptr<std::optional<EditDialogSeen>>
StoreWindowTest::answerEdit(std::optional<QString> text) {
    auto seen = std::make_shared<std::optional<EditDialogSeen>>();
    // The zero-delay timer fires inside the dialog's own event loop once it opens. If no edit
    // dialog is visible by then, seen stays empty.
    QTimer::singleShot(0, [seen, text] {
        if (!FEdit || !FEdit->isVisible())
            return;
        *seen = EditDialogSeen{FEdit->L1->text(), FEdit->L2->text(), FEdit->E1->text(),
                               FEdit->E2->text(), FEdit->NxBApply->isEnabled()};
        // A missing text cancels without typing anything.
        if (!text) {
            FEdit->NxBCancel->click();
            return;
        }
        // As the user types: select everything, then replace it.
        FEdit->E2->selectAll();
        // Empty text is typed as a backspace over the selection, so the field is cleared and then
        // saved.
        if (text->isEmpty())
            FEdit->E2->backspace();
        else
            FEdit->E2->insert(*text);
        FEdit->NxBApply->click();
        // If the dialog is still open, saving was refused, and cancelling closes it so the test
        // does not hang.
        if (FEdit->isVisible()) // the save button stayed disabled
            FEdit->NxBCancel->click();
    });
    return seen;
}

QStringList StoreWindowTest::erdList() const {
    QStringList items;
    for (int i = 0; i < test::widget<QComboBox>(FMain, "CBSelectERD")->count(); ++i)
        items << test::widget<QComboBox>(FMain, "CBSelectERD")->itemText(i);
    return items;
}

store::RegisterUpdateResult StoreWindowTest::updateErds(const QStringList& numbers) {
    NoLog none;
    store::OperationContext c = FMain->operationContext(none);
    return store::updateRegister(c, store::RegisterKind::Erd, numbers);
}

QStringList StoreWindowTest::gridColumn(const char* grid, int column) const {
    auto* g = FMain->findChild<QTableView*>(grid);
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        out << g->model()->index(r, column).data().toString();
    return out;
}

void StoreWindowTest::selectRows(const char* grid, std::initializer_list<int> rows) {
    auto* g = FMain->findChild<QTableView*>(grid);
    g->clearSelection();
    for (int r : rows)
        g->selectionModel()->select(g->model()->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<Box> StoreWindowTest::takeBoxes() {
    std::vector<Box> out;
    // Swapping leaves prompt.boxes empty, so the next call returns only boxes shown after this
    // one.
    out.swap(prompt.boxes);
    return out;
}

} // namespace kordan::test
