// The DOS shell command: the user's shell ($SHELL, else /bin/sh) in a pseudo-terminal shown on
// the 80 x 25 text screen below the program's banner, until the shell ends or the user types
// EXIT. The program's state stays in memory, untouched, meanwhile.
#pragma once

#include <string>

// The banner's message line, without its frame.
constexpr const char* DOS_SHELL_MESSAGE = "Return back to the Dorv program type EXIT command !";
constexpr int DOS_SHELL_TERMINAL_TOP = 4;  // text row (from 0) where the terminal begins

// The shell to run: $SHELL when it is set and not empty, else /bin/sh.
std::string userShell();
// Runs the shell. It returns when the shell ends, when a line reading EXIT in any mix of cases
// other than the shell's own "exit" is entered (the shell is then hung up, so that a shell that
// does not know EXIT still returns), or at once when the shell cannot be started. The window's
// close button ends the shell and then runs the Exit command. Returns with the graphics screen
// of the active mode rebuilt and the mouse cursor as it was found.
void runDosShell();

// Test hook: called once on every pass of the shell's loop, while the shell runs.
extern void (*dosShellPassHook)();
