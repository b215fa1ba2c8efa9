#include "app/workmode.h"

#include <cstring>

#include "gui/stepping.h"

ExplorerState explorerState;
TesterState testerState;

void resetExplorerState() {
    explorerState = ExplorerState{};
    explorerState.currentModule = 1;
    explorerState.netInput = INPUT_FILE;
    explorerState.trainType = TRAIN_NET;
    explorerState.displayType = GRAPHIC;
    explorerState.sPlaneDisplaying = 2;
    explorerState.cPlaneDisplaying = 1;
    explorerState.weightDisplaying = 1;
    explorerState.epochs = 2;
    explorerState.currentPattern = 0;
    explorerState.statsValid = 0;
    explorerState.autoRepeat = REPEAT_IDLE;
}

void setTesterFileName(char (&field)[TESTER_NAME_CAPACITY], const char* name) {
    std::strncpy(field, name, TESTER_NAME_CAPACITY - 1);
    field[TESTER_NAME_CAPACITY - 1] = '\0';
}

void resetTesterState() {
    testerState.numTests = 3;
    testerState.currentTest = 0;
    setTesterFileName(testerState.logFileName, "DEFAULT.LOG");
    setTesterFileName(testerState.netFileName, "DEFAULT.NET");
}

bool fieldMayStep(AutoRepeat field) {
    return repeatAllows(explorerState.autoRepeat, field);
}

void autoRepeatPause(AutoRepeat field) {
    repeatPause(explorerState.autoRepeat, field, FIELD_REPEAT);
}

void autoRepeatButtonsUp() {
    explorerState.autoRepeat = REPEAT_IDLE;
}
