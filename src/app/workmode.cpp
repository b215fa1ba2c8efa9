#include "app/workmode.h"

#include "platform/input.h"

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

void resetTesterState() {
    testerState.numTests = 3;
    testerState.currentTest = 0;
    testerState.logFileName = "DEFAULT.LOG";
    testerState.netFileName = "DEFAULT.NET";
}

bool fieldMayStep(AutoRepeat field) {
    return explorerState.autoRepeat == REPEAT_IDLE || explorerState.autoRepeat == field;
}

void autoRepeatPause(AutoRepeat field) {
    delayMs(65);
    if (explorerState.autoRepeat == REPEAT_IDLE) {
        delayMs(200);
        explorerState.autoRepeat = field;
    }
}

void autoRepeatButtonsUp() {
    explorerState.autoRepeat = REPEAT_IDLE;
}
