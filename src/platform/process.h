// The program's single way out. Every exit path (usage, start-up failures, fatal memory
// shortages, the Exit command) calls exitProgram, so tests can turn it into an exception and
// check the exit code.
#pragma once

#include <stdexcept>
#include <string>

struct ProgramExit : std::runtime_error {
    int code;
    explicit ProgramExit(int exitCode)
        : std::runtime_error("program exit " + std::to_string(exitCode)), code(exitCode) {}
};

// When set, exitProgram throws ProgramExit instead of ending the process.
void setExitThrows(bool throws);
[[noreturn]] void exitProgram(int code);
