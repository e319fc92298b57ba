// The marks tab's controls and their places.
#include "store/Register.h"
#include "window/RegisterGrid.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

// Builds the marks page: a marks register owned by the window, a grid and a search bar over it,
// and five buttons in the page's button column, all off at first. Then it wires the grid, the
// buttons and the register's signals to the main window's handlers.
void TFMain::buildMarksPage() {
    TSMarks = addPage("TSMarks", ui::text("Электронные метки"));
    // Parented to the window, so the register lives as long as the main window and is deleted with
    // it.
    MarksRegister = new store::Register(store::RegisterKind::Marks, this);
    ASGMarks = window::registerGrid(TSMarks, "ASGMarks", MarksRegister);
    ASGMarksSearch = new window::SearchBar(TSMarks, "ASGMarksSearch", ASGMarks, MarksRegister);
    BAddMark = ui::pictureButton(TSMarks, "BAddMark", ui::text("Добавить"), "list-add",
                                 ui::text("Добавить подключенную метку в список меток в "
                                          "хранилище данных"));
    BGoToMark = ui::pictureButton(TSMarks, "BGoToMark", ui::text("Перейти"), "go-jump",
                                  ui::text("Перейти к метке в списке меток в хранилище данных"));
    BDelMark = ui::pictureButton(TSMarks, "BDelMark", ui::text("Удалить"), "edit-delete",
                                 ui::text("Удалить метку/метки из хранилища"));
    BPrnMark = ui::pictureButton(TSMarks, "BPrnMark", ui::text("Печатать..."), "document-print",
                                 ui::text("Напечатать список меток"));
    BExptMark =
        ui::pictureButton(TSMarks, "BExptMark", ui::text("Сохранить как..."), "document-save-as",
                          ui::text("Сохранить список меток во внешнем файле"));
    QVBoxLayout* buttons = window::registerPage(TSMarks, ASGMarks, ASGMarksSearch);
    // Enabling comes later; the poll tick turns BAddMark and BGoToMark on and off from its view.
    for (QToolButton* b : {BAddMark, BGoToMark, BDelMark, BPrnMark, BExptMark}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    connect(ASGMarks, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { ASGMarksDblClickCell(i.row() + 1, i.column()); });
    connect(BAddMark, &QToolButton::clicked, this, &TFMain::BAddMarkClick);
    connect(BGoToMark, &QToolButton::clicked, this, &TFMain::BGoToMarkClick);
    // The sender is passed so BDelMarkClick can tell this button from the ERD tab's delete button.
    connect(BDelMark, &QToolButton::clicked, this, [this] { BDelMarkClick(BDelMark); });
    connect(MarksRegister, &store::Register::changed, this,
            [this](store::Register::Change c, int row) {
                // The change kind is handed on as an int together with the row it concerns.
                registerChanged(MarksRegister, int(c), row);
            });
    connect(MarksRegister, &store::Register::layoutChanged, this,
            [this] { window::fitRegisterRows(ASGMarks, *MarksRegister); });
    // Columns are refitted on every resize of the grid.
    window::onResize(ASGMarks, [this] { ASGMarksResize(); });
}

} // namespace kordan
