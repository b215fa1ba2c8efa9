// The Explorer controller.
//
// Sections: toggles and steps, the click table, menu commands, the loop.
#include "app/explorer.h"

#include "app/explorer_actions.h"
#include "app/load_save.h"
#include "app/menu_commands.h"
#include "app/parameter_edit.h"
#include "app/structure_editor.h"
#include "app/tester.h"
#include "app/workmode.h"
#include "engine/recognition.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/network_window.h"
#include "panels/pattern_view.h"
#include "panels/small_dialogs.h"

// ---------------------------------------------------------------- toggles and steps
namespace {

// Any nonzero value becomes 0 and only 0 becomes 1, so a field holding 2 is switched off rather
// than on.
void toggle(int16_t& field) {
    field = field == 0 ? 1 : 0;
}

void toggleDisplayType(Interaction&, const ClickRow&) {
    const CursorHidden hidden;
    toggle(explorerState.displayType);
    drawDisplayTypeValue();
}

// The row's value names the display flag it toggles.
void toggleFlag(Interaction&, const ClickRow& row) {
    // The row's value is set in the click table; any flag other than S or C plane falls through to
    // the weight field.
    const auto flag = static_cast<DisplayFlag>(row.value);
    int16_t& field = flag == FLAG_S_PLANE   ? explorerState.sPlaneDisplaying
                     : flag == FLAG_C_PLANE ? explorerState.cPlaneDisplaying
                                            : explorerState.weightDisplaying;
    // The cursor stays hidden while the field changes and its value is redrawn.
    const CursorHidden hidden;
    toggle(field);
    drawDisplayFlag(flag);
}

// Left one forward, right one back, both unchanged, in a cycle of `count` values.
int16_t cycled(int16_t value, int16_t buttons, int count) {
    // Buttons are compared for equality, so both pressed together leave the value unchanged.
    // Example with count 3: value 2 and left gives (2+1)%3 = 0; value 0 and right gives (0+3-1)%3
    // = 2.
    if (buttons == MOUSE_LEFT) return static_cast<int16_t>((value + 1) % count);
    if (buttons == MOUSE_RIGHT) return static_cast<int16_t>((value + count - 1) % count);
    return value;
}

void loadTrainFile(Interaction&, const ClickRow&) {
    cmdLoadTrainFile();
}
void loadInputFile(Interaction&, const ClickRow&) {
    cmdLoadInputFile();
}
void trainTypeRow(Interaction& ui, const ClickRow&) {
    stepTrainType(ui.click.buttons);
}
void netInputRow(Interaction& ui, const ClickRow&) {
    stepNetInput(ui.click.buttons);
}
void viewRow(Interaction&, const ClickRow&) {
    viewAction();
}
void trainRow(Interaction&, const ClickRow&) {
    trainAction();
}
void recognizeRow(Interaction&, const ClickRow&) {
    recognizeAction();
}

}  // namespace

void stepTrainType(int16_t buttons) {
    // 'Train type' cycles through three values, and the box is redrawn after every step.
    explorerState.trainType = cycled(explorerState.trainType, buttons, 3);
    drawTrainTypeValue();
}

void stepNetInput(int16_t buttons) {
    const int16_t old = explorerState.netInput;
    // 'Net input' cycles through four values; `old` is kept so the set it selected can be compared
    // with the new one.
    explorerState.netInput = cycled(old, buttons, 4);
    // Only a move between the train set and the input set resets the pattern. The current index
    // may not exist in the other set, and identifications from one set do not apply to the other.
    // A move that stays in the same set keeps both.
    if (netInputSelectsTrainSet(old) != netInputSelectsTrainSet(explorerState.netInput)) {
        explorerState.currentPattern = 0;
        clearIdentifications();
        drawNetInputPattern();
    }
    // The value box is redrawn on every step, even when the buttons left the value unchanged.
    drawNetInputValue();
}

// ---------------------------------------------------------------- the click table
// The network window's cells come first (appendNetworkValueRows), then these rows.
const ClickRow EXPLORER_CLICK_ROWS[] = {
    {TRAIN_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, loadTrainFile},
    {INPUT_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, loadInputFile},
    {DISPLAY_TYPE_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleDisplayType},
    {S_PLANE_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleFlag, NO_CELL, FLAG_S_PLANE},
    {C_PLANE_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleFlag, NO_CELL, FLAG_C_PLANE},
    {WEIGHT_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleFlag, NO_CELL, FLAG_WEIGHT},
    {TRAIN_TYPE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, trainTypeRow},
    {NET_INPUT_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, netInputRow},
    {EPOCHS_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_EPOCHS, epochsRow},
    {CURRENT_MODULE_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, currentModuleRow},
    {PAGE_BUTTON, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_PAGE, pageRow},
    {VIEW_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, viewRow},
    {TRAIN_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, trainRow},
    {RECOGNIZE_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, recognizeRow},
};
// The count comes from the array's size, so a row added to the table is counted without further
// change.
const int EXPLORER_CLICK_ROW_COUNT = sizeof EXPLORER_CLICK_ROWS / sizeof EXPLORER_CLICK_ROWS[0];

// ---------------------------------------------------------------- menu commands
void explorerMenuCommand(MenuCommand command, int16_t loaded) {
    // The work-mode dispatcher gets the command first; when it returns true, the command was its
    // own and the switch is skipped.
    if (workModeMenuCommand(command, loaded)) return;
    switch (command) {
        case MENU_NET_RESET:
            askWeightInitializing();
            break;
        case MENU_TESTER:
            enterTester();
            break;
        // Commands that neither the dispatcher nor this mode handles are ignored.
        default:
            break;
    }
}

// ---------------------------------------------------------------- the loop
void runExplorer() {
    setActivePanel(drawExplorerPanel);
    drawNetworkWindow();
    drawExplorerPanel();
    // The network window's rows are appended through appendNetworkValueRows, so they come before
    // this table's rows.
    const ModeLoop mode{EXPLORER_CLICK_ROWS, EXPLORER_CLICK_ROW_COUNT, explorerMenuCommand, nullptr,
                        appendNetworkValueRows};
    // runModalLoop is entered again each time it returns, so this function never returns.
    for (;;)
        runModalLoop(mode);
}
