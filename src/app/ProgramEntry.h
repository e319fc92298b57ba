#pragma once

namespace kordan {

class Prompt;

// The program: single-instance check, the five windows, the message loop.
int runProgram(int argc, char** argv);

// Steps 2 to 4 of the start: takes the instance lock or tells why not. Returns true when
// this copy may run; lock must outlive the run.
class InstanceLock;
bool admitThisCopy(InstanceLock& lock, Prompt& prompt);

} // namespace kordan
