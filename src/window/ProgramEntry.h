#pragma once

#include <QString>
#include <functional>

namespace kordan {

class Prompt;

// The program: single-instance check, the five windows, the message loop.
int runProgram(int argc, char** argv);

// Takes the instance lock in lockDir or tells the user why not. Returns true when this
// copy may run; lock must outlive the run.
class InstanceLock;
bool admitThisCopy(InstanceLock& lock, const QString& lockDir, Prompt& prompt);

// Delivers one event. An exception that escapes its handler is shown through show (its text,
// empty when it has none) and the program goes on: a failure never ends it.
bool deliverGuarded(const std::function<bool()>& deliver,
                    const std::function<void(const QString&)>& show);

} // namespace kordan
