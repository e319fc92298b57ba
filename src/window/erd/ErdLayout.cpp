// The ERD tab's controls and their places.
#include "store/Register.h"
#include "window/RegisterGrid.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

// The ERD register is created here together with its grid and search bar, and all three buttons
// are added to the column that registerPage returns.
void TFMain::buildErdPage() {
    TSERD = addPage("TSERD", ui::text("ПРС"));
    ErdRegister = new store::Register(store::RegisterKind::Erd, this);
    ASGERD = window::registerGrid(TSERD, "ASGERD", ErdRegister);
    ASGERDSearch = new window::SearchBar(TSERD, "ASGERDSearch", ASGERD, ErdRegister);
    BDelERD = ui::pictureButton(TSERD, "BDelERD", ui::text("Удалить"), "edit-delete",
                                ui::text("Удалить ПРС из хранилища"));
    BPrnERD = ui::pictureButton(TSERD, "BPrnERD", ui::text("Печатать..."), "document-print",
                                ui::text("Напечатать список ПРС"));
    BExptERD =
        ui::pictureButton(TSERD, "BExptERD", ui::text("Сохранить как..."), "document-save-as",
                          ui::text("Сохранить список ПРС во внешнем файле"));
    QVBoxLayout* buttons = window::registerPage(TSERD, ASGERD, ASGERDSearch);
    // All three buttons start disabled.
    for (QToolButton* b : {BDelERD, BPrnERD, BExptERD}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    connect(ASGERD, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { ASGERDDblClickCell(i.row() + 1, i.column()); });
    // Deletion goes to the marks tab's handler, with the ERD button passed as the source.
    connect(BDelERD, &QToolButton::clicked, this, [this] { BDelMarkClick(BDelERD); });
    connect(
        ErdRegister, &store::Register::changed, this,
        [this](store::Register::Change c, int row) { registerChanged(ErdRegister, int(c), row); });
    // A new layout of the register refits the row heights, and a resize of the grid refits its
    // columns.
    connect(ErdRegister, &store::Register::layoutChanged, this,
            [this] { window::fitRegisterRows(ASGERD, *ErdRegister); });
    window::onResize(ASGERD, [this] { ASGERDResize(); });
}

} // namespace kordan
