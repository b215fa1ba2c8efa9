// The structure editor's loop.
//
// Sections: state, cells, the module count, OK and CANCEL, the click table, menu commands, the
// loop.
#include "app/structure_editor.h"

#include "app/load_save.h"
#include "app/menu_commands.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "gui/buttons.h"
#include "gui/screen.h"
#include "panels/network_window.h"
#include "panels/structure_window.h"

// ---------------------------------------------------------------- state
namespace {

// The structure the editor started from: what CANCEL gives back and what the net was allocated
// with. A net loaded inside the editor replaces it.
NetShape startShape{};

// The cell stepped last; it persists from one edit to the next.
struct HeldCell {
    int16_t layer = -1;
    int16_t column = -1;
};
HeldCell lastHeldCell;

// The table area: every editable cell lies inside it.
constexpr Rect TABLE_CELLS_AREA{55, 78, 332, 240};

const char* const MODULES_PROMPT = "Number of modules :";

// ---------------------------------------------------------------- cells
bool mayStep(const StructureCell& cell) {
    if (explorerState.autoRepeat == REPEAT_IDLE) return true;
    return explorerState.autoRepeat == REPEAT_CELL && cell.layer == lastHeldCell.layer &&
           cell.column == lastHeldCell.column;
}

// The rule of the cell's column: a step, or a typed value that the box accepted.
void changeCell(const StructureCell& cell, int16_t buttons) {
    NetDefinition& d = netDefinition;
    if (buttons != MOUSE_BOTH) {
        stepStructureCell(d, cell.layer, cell.column, buttons);
        return;
    }
    const StructureColumnRule& rule = structureColumnRule(cell.column);
    int16_t value = structureCellValue(d, cell.layer, cell.column);
    if (askIntInRange(rule.boxX, rule.boxY, VALUE_BOX_SCHEME, rule.lowerBound, rule.upperBound,
                      value, rule.prompt) == ACCEPTED) {
        setStructureCell(d, cell.layer, cell.column, value);
    }
}

// The cell, the cells its change reached, and the figures.
void redrawCell(const StructureCell& cell) {
    const int k = cell.layer;
    hideMouse();
    if (cell.column == STRUCTURE_PLANE_NUMBER) {
        drawStructureCell(k + 1, STRUCTURE_PLANE_NUMBER, WHITE);  // the module's C-layer
    } else if (cell.column == STRUCTURE_PLANE_SIZE && k == 2 * netDefinition.numModules - 1) {
        drawStructureCell(k + 1, STRUCTURE_MASK_SIZE, WHITE);  // the last layer's mask
    }
    drawStructureCell(k, cell.column, LIGHTRED);
    drawMemoryFigures();
    showMouse();
}

void stepCell(int16_t buttons) {
    StructureCell cell{};
    if (hitStructureCell(cell) == 0 || !mayStep(cell)) {
        waitButtonsUp();
        autoRepeatButtonsUp();
        return;
    }
    lastHeldCell = {static_cast<int16_t>(cell.layer), static_cast<int16_t>(cell.column)};
    changeCell(cell, buttons);
    redrawCell(cell);
    autoRepeatPause(REPEAT_CELL);
}

// ---------------------------------------------------------------- the module count
void stepModules(int16_t buttons) {
    NetDefinition& d = netDefinition;
    bool changed = false;
    if (buttons == MOUSE_BOTH) {
        int16_t modules = d.numModules;
        if (askIntInRange(210, 150, VALUE_BOX_SCHEME, MIN_MODULES - 1, MAX_MODULES + 1, modules,
                          MODULES_PROMPT) == ACCEPTED) {
            setModuleCount(d, modules);
            changed = true;
        }
    } else {
        changed = stepModuleCount(d, buttons);
    }
    if (changed) drawStructureTable();
}

// ---------------------------------------------------------------- OK and CANCEL
void finish() {
    drawNetworkWindow();
    leaveModalLoop();
}

void okAction(int16_t) {
    if (!structureMatchesShape(netDefinition, startShape)) {
        if (!netFitsMemory(netDefinition, availableNetMemory(freeHeapBytes(), memoryAtOpen))) {
            reportError(NOT_ENOUGH_NET_MEMORY_MESSAGE);  // the editor stays open
            return;
        }
        rebuildNet(startShape, 1);
    }
    finish();
}

void cancelAction(int16_t) {
    restoreStructure(netDefinition, startShape);
    finish();
}

// ---------------------------------------------------------------- menu commands
// Net/Save while editing writes the net as it is allocated, whatever the edited values say.
void saveNetAsAllocated() {
    const NetDefinition edited = netDefinition;
    restoreStructure(netDefinition, startShape);
    cmdSaveNet();
    netDefinition = edited;
}

bool refusedWhileEditing(MenuCommand command) {
    return command == MENU_NET_RESET || command == MENU_EXPLORER || command == MENU_TESTER ||
           command == MENU_DOS_SHELL;
}

}  // namespace

int hitStructureCell(StructureCell& cell) {
    int16_t x = 0, y = 0;
    mousePosition(x, y);
    return structureCellAt(netDefinition, x, y, cell) ? 1 : 0;
}

// ---------------------------------------------------------------- the click table
const ClickRow STRUCTURE_CLICK_ROWS[] = {
    {STRUCTURE_OK_AREA, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, okAction},
    {STRUCTURE_CANCEL_AREA, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, cancelAction},
    {STRUCTURE_MODULES_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, stepModules},
    {TABLE_CELLS_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_ANY, stepCell},
};
const int STRUCTURE_CLICK_ROW_COUNT = sizeof STRUCTURE_CLICK_ROWS / sizeof STRUCTURE_CLICK_ROWS[0];

bool structureHandlesBeforeDispatch(MenuCommand command) {
    // The DOS shell would leave the editor's screen: it is refused before the dispatcher runs it.
    return command == MENU_STRUCTURE_LOAD || command == MENU_NET_LOAD || command == MENU_NET_SAVE ||
           command == MENU_DOS_SHELL;
}

void structureMenuCommand(MenuCommand command, int16_t loaded) {
    switch (command) {
        case MENU_STRUCTURE_LOAD:
            if (chooseAndReadNetDefinition() == 0) drawStructureTable();
            return;
        case MENU_NET_LOAD:
            if (chooseAndReadNet(startShape) == 0) drawStructureTable();
            return;
        case MENU_NET_SAVE:
            saveNetAsAllocated();
            return;
        default:
            break;
    }
    if (loaded == 0 && refusedWhileEditing(command)) reportError(COMPLETE_STRUCTURE_MESSAGE);
}

// ---------------------------------------------------------------- the loop
void editStructure() {
    explorerState.autoRepeat = REPEAT_IDLE;
    drawStructureWindow();
    startShape = captureNetShape();
    runModalLoop({STRUCTURE_CLICK_ROWS, STRUCTURE_CLICK_ROW_COUNT, structureMenuCommand,
                  structureHandlesBeforeDispatch});
}
