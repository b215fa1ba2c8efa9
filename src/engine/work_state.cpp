// The work-mode state and its start values.
#include "engine/work_state.h"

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
    explorerState.autoRepeat = 0;  // no field repeating
}

void resetTesterState() {
    testerState.numTests = 3;
    testerState.currentTest = 0;
    testerState.logFileName = "DEFAULT.LOG";
    testerState.netFileName = "DEFAULT.NET";
}
