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

void toggle(int16_t& field) {
    field = field == 0 ? 1 : 0;
}

void toggleDisplayType(int16_t) {
    hideMouse();
    toggle(explorerState.displayType);
    drawDisplayTypeValue();
    showMouse();
}

void toggleFlag(int16_t& field, DisplayFlag flag) {
    hideMouse();
    toggle(field);
    drawDisplayFlag(flag);
    showMouse();
}

void toggleSPlane(int16_t) {
    toggleFlag(explorerState.sPlaneDisplaying, FLAG_S_PLANE);
}
void toggleCPlane(int16_t) {
    toggleFlag(explorerState.cPlaneDisplaying, FLAG_C_PLANE);
}
void toggleWeight(int16_t) {
    toggleFlag(explorerState.weightDisplaying, FLAG_WEIGHT);
}

// Left one forward, right one back, both unchanged, in a cycle of `count` values.
int16_t cycled(int16_t value, int16_t buttons, int count) {
    if (buttons == MOUSE_LEFT) return static_cast<int16_t>((value + 1) % count);
    if (buttons == MOUSE_RIGHT) return static_cast<int16_t>((value + count - 1) % count);
    return value;
}

bool selectsTrainSet(int16_t netInput) {
    return netInput == TRAIN_PTT || netInput == TRAIN_FILE;
}

void loadTrainFile(int16_t) {
    cmdLoadTrainFile();
}
void loadInputFile(int16_t) {
    cmdLoadInputFile();
}
void pageAction(int16_t buttons) {
    stepPage(buttons);
}
void viewRow(int16_t) {
    viewAction();
}
void trainRow(int16_t) {
    trainAction();
}
void recognizeRow(int16_t) {
    recognizeAction();
}

}  // namespace

void stepTrainType(int16_t buttons) {
    explorerState.trainType = cycled(explorerState.trainType, buttons, 3);
    drawTrainTypeValue();
}

void stepNetInput(int16_t buttons) {
    const int16_t old = explorerState.netInput;
    explorerState.netInput = cycled(old, buttons, 4);
    if (selectsTrainSet(old) != selectsTrainSet(explorerState.netInput)) {
        explorerState.currentPattern = 0;
        clearIdentifications();
        drawNetInputPattern();
    }
    drawNetInputValue();
}

// ---------------------------------------------------------------- the click table
const ClickRow EXPLORER_CLICK_ROWS[] = {
    {NETWORK_WINDOW_RECT, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_ANY, editNetworkValue},
    {TRAIN_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, loadTrainFile},
    {INPUT_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, loadInputFile},
    {DISPLAY_TYPE_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleDisplayType},
    {S_PLANE_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleSPlane},
    {C_PLANE_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleCPlane},
    {WEIGHT_AREA, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, toggleWeight},
    {TRAIN_TYPE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, stepTrainType},
    {NET_INPUT_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, stepNetInput},
    {EPOCHS_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_EPOCHS, stepEpochs},
    {CURRENT_MODULE_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, stepCurrentModule},
    {PAGE_BUTTON, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_PAGE, pageAction},
    {VIEW_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, viewRow},
    {TRAIN_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, trainRow},
    {RECOGNIZE_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, recognizeRow},
};
const int EXPLORER_CLICK_ROW_COUNT = sizeof EXPLORER_CLICK_ROWS / sizeof EXPLORER_CLICK_ROWS[0];

// ---------------------------------------------------------------- menu commands
void explorerMenuCommand(MenuCommand command, int16_t loaded) {
    if (loaded != 0) {
        drawNetworkWindow();
        return;
    }
    switch (command) {
        case MENU_STRUCTURE_CHANGE:
            editStructure();
            explorerState.autoRepeat = REPEAT_IDLE;
            break;
        case MENU_NET_RESET:
            askWeightInitializing();
            break;
        case MENU_TESTER:
            enterTester();
            break;
        // DOS/DOS shell: the shell comes with the help viewer; until then nothing.
        case MENU_DOS_SHELL:
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- the loop
void runExplorer() {
    explorerState.autoRepeat = REPEAT_IDLE;
    setActivePanel(drawExplorerPanel);
    drawNetworkWindow();
    drawExplorerPanel();
    const ModeLoop mode{EXPLORER_CLICK_ROWS, EXPLORER_CLICK_ROW_COUNT, explorerMenuCommand,
                        nullptr};
    for (;;)
        runModalLoop(mode);
}
