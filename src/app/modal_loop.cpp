// The work modes' loop skeleton, click tables and full-screen rebuild.
#include "app/modal_loop.h"

#include "app/menu_commands.h"
#include "app/workmode.h"
#include "gui/screen.h"
#include "panels/small_dialogs.h"

namespace {

// Set by leaveModalLoop for the loop that runs now; each loop keeps its caller's flag aside.
bool leaveRequested = false;
void (*panelOfMode)() = nullptr;

bool buttonsMatch(ClickButtons rule, int16_t buttons) {
    switch (rule) {
        case ANY_BUTTON:
            return buttons != MOUSE_NONE;
        case LEFT_OR_RIGHT:
            return buttons == MOUSE_LEFT || buttons == MOUSE_RIGHT;
        case LEFT_BUTTON:
            return buttons == MOUSE_LEFT;
    }
    return false;
}

bool repeatMatches(int16_t rowRepeat, int16_t held) {
    if (rowRepeat == REPEAT_ANY) return true;
    return held == REPEAT_IDLE || held == rowRepeat;
}

void runMenuPass(const ModeLoop& mode, int16_t x, int16_t y) {
    const MenuCommand command = runMenu(mainMenuBar, x, y);
    if (mode.handlesBeforeDispatch != nullptr && mode.handlesBeforeDispatch(command)) {
        if (mode.onMenuCommand != nullptr) mode.onMenuCommand(command, 0);
        return;
    }
    const int16_t loaded = dispatchMenuCommand(command);
    if (mode.onMenuCommand != nullptr) mode.onMenuCommand(command, loaded);
}

void runClickPass(const ModeLoop& mode, int16_t x, int16_t y, int16_t buttons) {
    const ClickRow* row =
        findClickRow(mode.rows, mode.rowCount, x, y, buttons, explorerState.autoRepeat);
    if (row == nullptr) {
        waitButtonsUp();
        autoRepeatButtonsUp();
        return;
    }
    row->action(buttons);
    if (explorerState.autoRepeat == REPEAT_IDLE) waitButtonsUp();
}

}  // namespace

const ClickRow* findClickRow(const ClickRow* rows, int count, int x, int y, int16_t buttons,
                             int16_t held) {
    for (int i = 0; i < count; ++i) {
        const ClickRow& row = rows[i];
        const bool inside = row.areaRule == STRICTLY_INSIDE ? containsStrict(row.area, x, y)
                                                            : contains(row.area, x, y);
        if (inside && buttonsMatch(row.buttons, buttons) && repeatMatches(row.repeat, held))
            return &row;
    }
    return nullptr;
}

void (*modalLoopPassHook)(const ModeLoop& mode) = nullptr;

void runModalLoop(const ModeLoop& mode) {
    const bool callerLeave = leaveRequested;
    leaveRequested = false;
    while (!leaveRequested) {
        if (modalLoopPassHook != nullptr) modalLoopPassHook(mode);
        int16_t x = 0, y = 0;
        mousePosition(x, y);
        if (menuBarHit(mainMenuBar, x, y)) {
            runMenuPass(mode, x, y);
            continue;
        }
        const int16_t buttons = mouseButtons();
        if (buttons == MOUSE_NONE) {
            autoRepeatButtonsUp();
            continue;
        }
        runClickPass(mode, x, y, buttons);
    }
    leaveRequested = callerLeave;
}

void leaveModalLoop() {
    leaveRequested = true;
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
