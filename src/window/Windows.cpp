/*
 * Holds the five global window pointers and the WindowSet that creates the windows and clears the
 * pointers again. The main window is made first, and the other four become its children.
 */
#include "window/Windows.h"

#include "app/DataFolder.h"
#include "window/TFAbout.h"
#include "window/TFEdit.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/link/TFPort.h"

#include <QCoreApplication>

namespace kordan {

// Null until a WindowSet is constructed, and null again after it is destroyed.
TFMain* FMain = nullptr;
TFEdit* FEdit = nullptr;
TFWait* FWait = nullptr;
TFPort* FPort = nullptr;
TFAbout* FAbout = nullptr;

WindowSet::WindowSet(ProgramState& state, Prompt& prompt, const QString& programDir)
    : WindowSet(
          state, prompt,
          window::Outside::system(
              programDir,
              dataFolder(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir,
                         userDataFolder()))) {}

WindowSet::WindowSet(ProgramState& state, Prompt& prompt, window::Outside outside) {
    FMain = new TFMain(state, prompt, std::move(outside));
    // Each of the other windows takes FMain as its parent, so FMain must exist first.
    FEdit = new TFEdit(FMain);
    FWait = new TFWait(FMain);
    FPort = new TFPort(FMain);
    FAbout = new TFAbout(FMain);
}

WindowSet::~WindowSet() {
    delete FMain; // owns the other four
    // The pointers are cleared so that later use finds null instead of deleted windows.
    FMain = nullptr;
    FEdit = nullptr;
    FWait = nullptr;
    FPort = nullptr;
    FAbout = nullptr;
}

} // namespace kordan
