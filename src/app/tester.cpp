// The Tester controller.
//
// Sections: actions, the click table, menu commands, entry and exit.
#include "app/tester.h"

#include "app/load_save.h"
#include "app/parameter_edit.h"
#include "app/structure_editor.h"
#include "app/window_callbacks.h"
#include "app/workmode.h"
#include "engine/recognition.h"
#include "engine/tester_series.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/network_window.h"
#include "panels/pattern_view.h"
#include "panels/tester_panel.h"

// Net/Reset in the Tester shows this message instead of resetting.
const char* const TESTER_RESET_MESSAGE = "Initializing happens automatically in Tester Mode.";

// ---------------------------------------------------------------- actions
namespace {

// 'Net input' as the Explorer had it, given back when the Tester is left.
int16_t explorerNetInput = INPUT_FILE;

void loadTrainFile(Interaction&, const ClickRow&) {
    cmdLoadTrainFile();
}
void loadInputFile(Interaction&, const ClickRow&) {
    cmdLoadInputFile();
}
// The files box is redrawn only when the chooser returns 0; otherwise it is left as it was.
void chooseLogFile(Interaction&, const ClickRow&) {
    if (chooseLogFileName() == 0) drawTesterFilesBox();
}
void chooseNetFile(Interaction&, const ClickRow&) {
    if (chooseTesterNetFileName() == 0) drawTesterFilesBox();
}
void testAction(Interaction&, const ClickRow&) {
    testCommand();
}

// Only the Last pair is cleared; Average and Best survive the exit from the Tester.
void zeroLast() {
    recognitionStats.lastCorrect = 0.0f;
    recognitionStats.lastIncorrect = 0.0f;
}

// seriesDisplay is cleared before the Explorer panel comes back, so a later series' redraw calls
// find null and draw nothing over the Explorer.
void leaveTester() {
    zeroLast();
    explorerState.netInput = explorerNetInput;
    seriesDisplay = {};
    setActivePanel(drawExplorerPanel);
    drawExplorerPanel();
    leaveModalLoop();
}

}  // namespace

// ---------------------------------------------------------------- the click table
const ClickRow TESTER_CLICK_ROWS[] = {
    {TRAIN_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, loadTrainFile},
    {INPUT_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, loadInputFile},
    {TESTER_LOG_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, chooseLogFile},
    {TESTER_NET_FILE_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_IDLE, chooseNetFile},
    {TESTER_NUM_TESTS_AREA, EDGES_INCLUDED, ANY_BUTTON, REPEAT_TESTS, testsRow},
    {PAGE_BUTTON, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_PAGE, pageRow},
    {EPOCHS_BOX, EDGES_INCLUDED, ANY_BUTTON, REPEAT_EPOCHS, epochsRow},
    {TESTER_TEST_BUTTON, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, testAction},
};
const int TESTER_CLICK_ROW_COUNT = sizeof TESTER_CLICK_ROWS / sizeof TESTER_CLICK_ROWS[0];

// ---------------------------------------------------------------- menu commands
void testerMenuCommand(MenuCommand command, int16_t loaded) {
    // The commands shared by the work modes are handled first; the cases below see only what they
    // leave.
    if (workModeMenuCommand(command, loaded)) return;
    switch (command) {
        case MENU_NET_RESET:
            reportError(TESTER_RESET_MESSAGE);  // the weights are not touched
            break;
        case MENU_EXPLORER:
            leaveTester();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- entry and exit
void enterTester() {
    // Zeroed before the panel is drawn, so the recognition box opens showing zeros.
    RecognitionStats& s = recognitionStats;
    s.lastCorrect = s.lastIncorrect = 0.0f;
    s.averageCorrect = s.averageIncorrect = 0.0f;
    s.bestCorrect = s.bestIncorrect = 0.0f;
    setActivePanel(drawTesterPanel);
    drawTesterPanel();
    runTester();
}

void runTester() {
    // Saved before 'Net input' is forced to INPUT_PTT; leaveTester writes it back.
    explorerNetInput = explorerState.netInput;
    explorerState.netInput = INPUT_PTT;
    explorerState.currentPattern = 0;
    drawNetInputPattern();
    // From here on, the series' progress events redraw the Tester panel's recognition and tests
    // boxes.
    seriesDisplay = {drawRecognitionBox, drawTestsBox};
    // No handler runs before dispatch, so every menu command reaches the dispatcher first.
    runModalLoop({TESTER_CLICK_ROWS, TESTER_CLICK_ROW_COUNT, testerMenuCommand, nullptr,
                  appendNetworkValueRows});
}
