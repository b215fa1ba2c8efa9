// The Explorer controller: the program's main loop. It turns clicks on the network window and
// the Explorer panel into changes of the work-mode state and into VIEW, TRAIN and RECOGNIZE, and
// menu commands into the commands of this mode.
#pragma once

#include <cstdint>

#include "app/modal_loop.h"

// The click table of the Explorer loop after the network window's rows (appendNetworkValueRows);
// a click anywhere else is the loop skeleton's own.
extern const ClickRow EXPLORER_CLICK_ROWS[];
extern const int EXPLORER_CLICK_ROW_COUNT;

// Builds the Explorer's screen and runs its loop; never returns (Exit ends the program).
[[noreturn]] void runExplorer();
// The Explorer's handling of a menu command after the dispatcher.
void explorerMenuCommand(MenuCommand command, int16_t loaded);
// One step of 'Train type' and of 'Net input' (left forward, right back, both unchanged), with
// the redraws; 'Net input' moving to the other pattern set shows its first pattern with no
// identification.
void stepTrainType(int16_t buttons);
void stepNetInput(int16_t buttons);
