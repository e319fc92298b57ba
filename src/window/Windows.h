#pragma once

#include "window/Outside.h"

#include <QString>

namespace kordan {

class Prompt;
class TFAbout;
class TFEdit;
class TFMain;
class TFPort;
class TFWait;
struct ProgramState;

// The five windows of the program, reached from anywhere by these pointers.
extern TFMain* FMain;
extern TFEdit* FEdit;
extern TFWait* FWait;
extern TFPort* FPort;
extern TFAbout* FAbout;

// Creates the five windows in their fixed order and sets the pointers; destroying it
// destroys them and empties the pointers.
class WindowSet {
public:
    WindowSet(ProgramState& state, Prompt& prompt, window::Outside outside);
    // The real world for a program in programDir (tests give a scratch folder).
    WindowSet(ProgramState& state, Prompt& prompt, const QString& programDir = {});
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;
};

} // namespace kordan
