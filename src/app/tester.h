// The Tester controller: the second work mode. Its loop turns clicks on the network window and
// the Tester panel into changes of the settings, the choice of the pattern files and of the files
// the series writes, and TEST, the unattended series of tests; menu commands into the commands of
// this mode. Operating/Explorer leaves it.
#pragma once

#include <cstdint>

#include "app/modal_loop.h"

// The click table of the Tester loop after the network window's rows (appendNetworkValueRows);
// a click anywhere else is the loop skeleton's own.
extern const ClickRow TESTER_CLICK_ROWS[];
extern const int TESTER_CLICK_ROW_COUNT;

// Operating/Tester from the Explorer: all six statistics zeroed, the Tester panel drawn, then the
// Tester's loop until Operating/Explorer, which redraws the Explorer panel.
void enterTester();
// The Tester's loop: 'Net input' INPUT PTT. with the first input pattern shown while it runs;
// on leaving, Last is zeroed and 'Net input' gets back its Explorer value.
void runTester();
// The Tester's handling of a menu command after the dispatcher.
void testerMenuCommand(MenuCommand command, int16_t loaded);

extern const char* const TESTER_RESET_MESSAGE;
