// The work modes' loop on the click-loop skeleton, and the full-screen rebuild.
#include "app/modal_loop.h"

#include "app/menu_commands.h"
#include "app/structure_editor.h"
#include "app/workmode.h"
#include "gui/screen.h"
#include "panels/network_window.h"
#include "panels/small_dialogs.h"

namespace {

// The innermost running mode and its interaction record; each run keeps its caller's aside.
const ModeLoop* currentMode = nullptr;
Interaction* currentInteraction = nullptr;
void (*panelOfMode)() = nullptr;

void runMenuCommand(const ModeLoop& mode, MenuCommand command) {
    if (mode.handlesBeforeDispatch != nullptr && mode.handlesBeforeDispatch(command)) {
        if (mode.onMenuCommand != nullptr) mode.onMenuCommand(command, 0);
        return;
    }
    const int16_t loaded = dispatchMenuCommand(command);
    if (mode.onMenuCommand != nullptr) mode.onMenuCommand(command, loaded);
}

// The menu bar's look at a pass: over the bar, the menu runs and takes the pass.
bool menuBarPass(Interaction&) {
    int16_t x = 0, y = 0;
    mousePosition(x, y);
    if (!menuBarHit(mainMenuBar, x, y)) return false;
    runMenuCommand(*currentMode, runMenu(mainMenuBar, x, y));
    return true;
}

}  // namespace

void runModalLoop(const ModeLoop& mode) {
    const ModeLoop* callerMode = currentMode;
    Interaction* callerInteraction = currentInteraction;
    Interaction ui;
    currentMode = &mode;
    currentInteraction = &ui;
    ClickLoop loop;
    loop.rows = mode.rows;
    loop.rowCount = mode.rowCount;
    loop.cellRows = mode.cellRows;
    loop.beforeClick = menuBarPass;
    runClickLoop(loop, ui);
    currentMode = callerMode;
    currentInteraction = callerInteraction;
}

void leaveModalLoop() {
    if (currentInteraction != nullptr) currentInteraction->leave = true;
}

const ModeLoop* runningModeLoop() {
    return currentMode;
}

bool workModeMenuCommand(MenuCommand command, int16_t loaded) {
    if (loaded != 0) {
        drawNetworkWindow();
        return true;
    }
    if (command == MENU_STRUCTURE_CHANGE) {
        editStructure();
        return true;
    }
    return false;
}

void setActivePanel(void (*drawPanel)()) {
    panelOfMode = drawPanel;
}

void (*activePanel())() {
    return panelOfMode;
}

void rebuildScreen() {
    reopenGraphicsScreen();
    if (panelOfMode != nullptr) panelOfMode();
}
