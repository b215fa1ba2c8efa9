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

// The table area: every editable cell lies inside it.
constexpr Rect TABLE_CELLS_AREA{55, 78, 332, 240};

const char* const MODULES_PROMPT = "Number of modules :";

// ---------------------------------------------------------------- cells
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
    const CursorHidden hidden;
    if (cell.column == STRUCTURE_PLANE_NUMBER) {
        drawStructureCell(k + 1, STRUCTURE_PLANE_NUMBER, WHITE);  // the module's C-layer
    } else if (cell.column == STRUCTURE_PLANE_SIZE && k == 2 * netDefinition.numModules - 1) {
        drawStructureCell(k + 1, STRUCTURE_MASK_SIZE, WHITE);  // the last layer's mask
    }
    drawStructureCell(k, cell.column, LIGHTRED);
    drawMemoryFigures();
}

void cellRow(Interaction& ui, const ClickRow& row) {
    const int pitch = structureRowPitch(netDefinition.numModules);
    const StructureCell cell{row.area, row.cell / 3, row.cell % 3, pitch};
    changeCell(cell, ui.click.buttons);
    redrawCell(cell);
    holdPause(ui, row, FIELD_REPEAT);
}

// The rest of the table: a held cell that the pointer left ends its hold there.
void restOfTableRow(Interaction& ui, const ClickRow&) {
    releaseHold(ui);
}

bool editableCell(int k, int j) {
    return structureCellEditable(netDefinition, k, j);
}

void appendCellRows(ClickRows& rows) {
    appendStructureCellRows(rows, netDefinition.numModules, editableCell, cellRow, REPEAT_CELL);
}

// ---------------------------------------------------------------- the module count
void stepModules(Interaction& ui, const ClickRow&) {
    const int16_t buttons = ui.click.buttons;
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
void finish(Interaction& ui) {
    drawNetworkWindow();
    ui.leave = true;
}

void okAction(Interaction& ui, const ClickRow&) {
    if (!structureMatchesShape(netDefinition, startShape)) {
        if (!netFitsMemory(netDefinition, availableNetMemory(freeHeapBytes(), memoryAtOpen))) {
            reportError(NOT_ENOUGH_NET_MEMORY_MESSAGE);  // the editor stays open
            return;
        }
        rebuildNet(startShape, 1);
    }
    finish(ui);
}

void cancelAction(Interaction& ui, const ClickRow&) {
    restoreStructure(netDefinition, startShape);
    finish(ui);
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

// ---------------------------------------------------------------- the click table
const ClickRow STRUCTURE_CLICK_ROWS[] = {
    {STRUCTURE_OK_AREA, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, okAction},
    {STRUCTURE_CANCEL_AREA, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, cancelAction},
    {STRUCTURE_MODULES_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, stepModules},
    {TABLE_CELLS_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_ANY, restOfTableRow},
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
    drawStructureWindow();
    startShape = captureNetShape();
    runModalLoop({STRUCTURE_CLICK_ROWS, STRUCTURE_CLICK_ROW_COUNT, structureMenuCommand,
                  structureHandlesBeforeDispatch, appendCellRows});
}
