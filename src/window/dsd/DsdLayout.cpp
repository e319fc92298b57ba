// The DSD tab's controls and their places.
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan {

// Unlike the clock page, everything here is placed by layouts, so a resize of the panel moves the
// controls with no placing method.
void TFMain::buildDsdPage() {
    TSDSD = addPage("TSDSD", ui::text("УСД"));
    LDSDNotPlug = ui::notConnectedLabel(TSDSD, "LDSDNotPlug",
                                        ui::text("Устройство сбора данных не подключено"));
    PanelDSD = ui::whitePanel(TSDSD, "PanelDSD");
    ui::stack(TSDSD, LDSDNotPlug, PanelDSD);
    QWidget* p = PanelDSD;

    BRead1996 = ui::pictureButton(p, "BRead1996", ui::text("Загрузить"), "document-open",
                                  ui::text("Загрузить данные из УСД"));
    BFindERDDSD = ui::pictureButton(p, "BFindERDDSD", ui::text("Искать ПРС"), "system-search");
    BFindMarks = ui::pictureButton(p, "BFindMarks", ui::text("Искать метки"), "edit-find");
    BClear1996 = ui::pictureButton(p, "BClear1996", ui::text("Очистить УСД"), "edit-clear",
                                   ui::text("Очистить память УСД"));
    GBReadSettingsDSD =
        ui::groupBox(p, "GBReadSettingsDSD", ui::text("Настройки загрузки данных с УСД"));
    CBAutoFindERDDSD = ui::checkBox(GBReadSettingsDSD, "CBAutoFindERDDSD",
                                    ui::text("Автоматический поиск новых ПРС"), false);
    CBAutoFindMarks = ui::checkBox(GBReadSettingsDSD, "CBAutoFindMarks",
                                   ui::text("Автоматический поиск новых электронных меток"), false);
    CBAutoClear1996 = ui::checkBox(GBReadSettingsDSD, "CBAutoClear1996",
                                   ui::text("Автоматическая очистка УСД"), true);
    GBLogDSD = ui::groupBox(p, "GBLogDSD", ui::text("Журнал операций"));
    RELogDSD = ui::logEdit(GBLogDSD, "RELogDSD");
    // LogDSD must exist before any DSD handler runs, because DsdOperation dereferences it.
    LogDSD = std::make_unique<RichTextLog>(RELogDSD);

    // The three options stack vertically inside their group, with inner margins of 16 at the
    // sides, 20 at the top and 8 at the bottom.
    auto* opts = new QVBoxLayout(GBReadSettingsDSD);
    opts->setContentsMargins(16, 20, 16, 8);
    for (QCheckBox* c : {CBAutoFindERDDSD, CBAutoFindMarks, CBAutoClear1996})
        opts->addWidget(c);
    ui::logInBox(GBLogDSD, RELogDSD);

    // The stretch after the four buttons keeps them packed at the top of their column, 7 pixels
    // apart.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    for (QToolButton* b : {BRead1996, BFindERDDSD, BFindMarks, BClear1996})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The log takes stretch 1, so it gets all the spare height. The settings group below it keeps
    // its preferred height.
    auto* left = new QVBoxLayout;
    left->addWidget(GBLogDSD, 1);
    left->addWidget(GBReadSettingsDSD);
    // The left column takes all the spare width. The button column keeps its own width at the
    // right, inside an 8 pixel margin.
    auto* grid = new QHBoxLayout(p);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addLayout(left, 1);
    grid->addLayout(buttons);
}

} // namespace kordan
