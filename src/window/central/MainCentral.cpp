// The main window's steps for the central store: the main store, when open for writing, is
// the one that sends; whatever added to it wakes the sender.
#include "app/Settings.h"
#include "store/Database.h"
#include "window/TFMain.h"
#include "window/central/CentralLink.h"

namespace kordan {

void TFMain::centralStart() {
    if (!central_)
        central_ = new CentralLink(S.ExeDir + SettingsFileName, TSAdminDB, prompt, this);
}

void TFMain::centralFollow(bool open) {
    if (central_)
        central_->follow(open && S.MainStoreOpen && S.Db && !S.Db->readOnly() ? S.Db : nullptr);
}

void TFMain::centralWake() {
    if (central_)
        central_->wake();
}

} // namespace kordan
