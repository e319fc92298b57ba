#pragma once

#include <QString>

namespace kordan {

class Prompt;

// The program: single-instance check, the five windows, the message loop.
int runProgram(int argc, char** argv);

// Takes the instance lock in lockDir or tells the user why not. Returns true when this
// copy may run; lock must outlive the run.
class InstanceLock;
bool admitThisCopy(InstanceLock& lock, const QString& lockDir, Prompt& prompt);

} // namespace kordan
