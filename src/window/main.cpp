/*
 * Entry point: hands argc and argv to kordan::runProgram and returns its exit code.
 */
#include "window/ProgramEntry.h"

int main(int argc, char** argv) {
    return kordan::runProgram(argc, argv);
}
