/*
 * Ends the program by throwing ProgramExit when tests asked for that, else closes any open
 * graphics mode, flushes stdout and exits.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/graphics.h"

namespace {
bool exitThrows = false;  // tests catch exits as ProgramExit
}

void setExitThrows(bool throws) {
    exitThrows = throws;
}

void exitProgram(int code) {
    // Throwing comes first, so a caught exit leaves the graphics mode open and stdout unflushed.
    if (exitThrows) throw ProgramExit(code);
    if (graphicsModeOpen()) closeGraphicsMode();
    std::fflush(stdout);
    std::exit(code);
}
