// Start-up and exit: the command line, the start values, the mouse and graphics checks, the
// loading of the files named on the command line, and the exit sequence with its exit screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/start_values.h"
#include "files/patterns.h"

// The command line after the help and argument-count rules.
struct CommandLine {
    bool monochrome = false;  // the first argument begins with "-m" (not counted, not loaded)
    bool greyRamp = false;    // the first argument is exactly "-m": the palette becomes grey
    std::vector<std::string> files;  // net definition, train file, input file (0 to 3)
};

// Writes the usage text and ends the program with exit code 1.
[[noreturn]] void printUsage();
// Applies the help and too-many rules (which end the program) and splits off the switch.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Every start value of start-up: the engine's (engine/start_values.h: work modes, definition
// reset, statistics, identifications, and the seed of startupSeed) and the screen's.
void setStartValues();
// Steps up to the loaded files: the whole start-up before the main loop. Ends the program with
// exit code 1 on the mouse and graphics failures.
void startProgram(const std::vector<std::string>& args);
// The whole program: start-up, then the main loop; never returns.
int runProgram(int argc, char** argv);

void installCriticalErrorHandler();
void restoreCriticalErrorHandler();

// The 80 x 25 exit screen: character and attribute bytes of each cell, row by row.
constexpr int EXIT_SCREEN_ROWS = 25;
constexpr int EXIT_SCREEN_COLUMNS = 80;
extern const std::vector<uint8_t>& exitScreenImage();
// Writes the exit screen to standard output (ANSI colours and UTF-8 on a terminal, plain text
// otherwise) and puts the cursor at column 1, row 24.
void showExitScreen();
// The Exit command's sequence; ends the program with exit code 0.
[[noreturn]] void exitCommand();
