// The work-mode state and its start values.
#include "engine/work_state.h"

#include "files/patterns.h"

ExplorerState explorerState;
TesterState testerState;

void resetExplorerState() {
    // Assigning a value-initialised struct first zeroes every field, so any field not set below
    // starts at 0.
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
}

void resetTesterState() {
    testerState.numTests = 3;
    testerState.currentTest = 0;
    testerState.logFileName = "DEFAULT.LOG";
    testerState.netFileName = "DEFAULT.NET";
}

// The two tests split the four NetInput values along separate lines; INPUT_PTT (2), for example,
// selects the input set and takes only the current pattern.
bool netInputSelectsTrainSet(int16_t netInput) {
    return netInput == TRAIN_PTT || netInput == TRAIN_FILE;
}

bool netInputTakesWholeFile(int16_t netInput) {
    return netInput == TRAIN_FILE || netInput == INPUT_FILE;
}

// A reference to the global set is returned, so a caller's changes reach trainSet or inputSet
// itself.
PatternSet& netInputPatterns() {
    return netInputSelectsTrainSet(explorerState.netInput) ? trainSet : inputSet;
}
