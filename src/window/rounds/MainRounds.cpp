// The rounds tab in the main window: the page gets the open store, the registers, the clock
// and the window's print and save steps.
#include "store/Database.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Windows.h"
#include "window/rounds/RoundsPage.h"
#include "window/rounds/RoundsTabTexts.h"

#include <QTabWidget>

namespace kordan {

void TFMain::buildRoundsPage() {
    window::RoundsContext ctx;
    ctx.database = [this] {
        return S.Db.get();
    };
    ctx.readOnly = [this] {
        return !S.MainStoreOpen || (S.Db && S.Db->readOnly());
    };
    ctx.marks = MarksRegister;
    ctx.erds = ErdRegister;
    ctx.prompt = &prompt;
    ctx.wait = [] {
        return static_cast<Progress*>(FWait);
    };
    ctx.clock = outside_.now;
    ctx.execFileDialog = outside_.execFileDialog;
    ctx.print = [this](const reports::ReportTable& t, const reports::ReportSettings& s) {
        printTable(t, s);
    };
    ctx.save = [this](const reports::ReportTable& t, const reports::ReportSettings& s) {
        exportTable(t, s);
    };
    roundsPage_ = new window::RoundsPage(std::move(ctx));
    PCView->addTab(roundsPage_, roundsPage_->accessibleName());
}

} // namespace kordan
