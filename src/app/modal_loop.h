// The ground the work modes share: their loop on the one click-loop skeleton, and the one
// full-screen rebuild.
//
// Every work mode (the Explorer, the Tester, the structure editor) runs `runClickLoop` with its
// click table. The first look of each pass is the menu bar's: over it, the menu runs and its
// command goes first to `dispatchMenuCommand` (the commands that act alike in every mode), then
// to `workModeMenuCommand` (what the Explorer and the Tester do alike), then to the mode's own
// handler; the hold ends with every menu pass.
//
// The mouse cursor: a drawing routine that hides it shows it again before it returns; a routine
// that only reports an error leaves the cursor as it found it.
#pragma once

#include <cstdint>

#include "gui/interaction.h"
#include "gui/menubar.h"
#include "gui/windows.h"

// One mode's loop.
struct ModeLoop {
    const ClickRow* rows;  // the fixed click table, tested in order
    int rowCount;
    // The mode's own handling of a menu command, after the dispatcher; `loaded` is the
    // dispatcher's result (1 when a structure or a net was loaded). Null: nothing more.
    void (*onMenuCommand)(MenuCommand command, int16_t loaded);
    // True for the commands the mode handles in place of the dispatcher (the structure editor's
    // loads). Null: the dispatcher sees every command.
    bool (*handlesBeforeDispatch)(MenuCommand command);
    // Rows generated from the panels' layouts (one per cell), tested first. Null: none.
    void (*cellRows)(ClickRows& rows);
};

// Runs `mode` until one of its actions or handlers calls leaveModalLoop. Loops nest: each
// leaves only itself.
void runModalLoop(const ModeLoop& mode);
// Ends the innermost running mode loop after the current pass.
void leaveModalLoop();
// The mode loop running now (innermost); null outside them. For tests that tell modes apart.
const ModeLoop* runningModeLoop();

// What the Explorer and the Tester do alike after the dispatcher: a loaded structure or net
// redraws the network window, Structure/Change opens the structure editor. True when the
// command was handled here.
bool workModeMenuCommand(MenuCommand command, int16_t loaded);

// The active mode's panel, drawn last by rebuildScreen (the Explorer panel, the Tester panel).
void setActivePanel(void (*drawPanel)());
void (*activePanel())();
// The one full-screen rebuild, after the text screen, the DOS shell, the help viewer and the net
// view: graphics mode again, the desktop, the menu bar, the network window, the Net Input
// windows and the active mode's panel.
void rebuildScreen();
