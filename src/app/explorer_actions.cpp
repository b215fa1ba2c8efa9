// VIEW, TRAIN and RECOGNIZE.
//
// Sections: helpers, VIEW, TRAIN, RECOGNIZE.
#include "app/explorer_actions.h"

#include "app/modal_loop.h"
#include "app/workmode.h"
#include "engine/compute.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/runs.h"
#include "files/patterns.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/net_view.h"
#include "panels/pattern_view.h"
#include "panels/running_info.h"
#include "panels/small_dialogs.h"
#include "platform/textscreen.h"

// ---------------------------------------------------------------- helpers
namespace {

constexpr int VIEW_CAPTION_X = 242, VIEW_CAPTION_Y = 412;
constexpr int TRAIN_CAPTION_X = 315, TRAIN_CAPTION_Y = 412;
constexpr const char* PATTERN_TRAINING_MESSAGE =
    "Set the 'Net input' field to 'TRAIN FILE' or 'TRAIN PTT.'";

bool numerical() {
    return explorerState.displayType != GRAPHIC;
}

bool selectsInputSet() {
    return !netInputSelectsTrainSet(explorerState.netInput);
}

// The common entry: old keystrokes dropped, then the output-cell check. True when it passed.
bool actionMayStart() {
    flushKeyboard();
    return checkOutputCells() == 0;
}

// The text screen of a numeric listing, entered once the buttons are up: the button that started
// VIEW or TRAIN may still be down, and would otherwise answer the first pause, whose page would
// pass unseen. It is left again with the full-screen rebuild.
void enterListingScreen() {
    waitButtonsUp();
    enterTextMode(LISTING_ROWS);
}

// After a listing on the text screen: the prompt (unless the user cancelled), then the graphics
// screen rebuilt.
void leaveListingScreen(bool cancelled) {
    if (!cancelled) waitClickInTextMode();
    rebuildScreen();
}

// The net view of the current module, then the screen rebuilt.
void viewModule() {
    showNetView(explorerState.currentModule);
    rebuildScreen();
}

// The last module computed with the r its decision ends with, so that its listings show what
// the decision saw; r is put back afterwards. 1 when cancelled.
int computeLastModuleDecided(int last) {
    suspendListings();
    if (computeModule(last) != 0) {
        resumeListings();
        return 1;
    }
    float rUsed = 0.0f;
    if (decide(rUsed) == 0) {
        resumeListings();
        return 1;
    }
    const float kept = netDefinition.r[last];
    netDefinition.r[last] = rUsed;
    resumeListings();
    const int cancelled = computeModule(last);
    netDefinition.r[last] = kept;
    return cancelled;
}

}  // namespace

// ---------------------------------------------------------------- VIEW
namespace {

// The modules below the current one, under the wait notice; 1 when cancelled.
int computeLowerModules() {
    suspendListings();
    int x = 0, y = 0;
    SavedArea wait = showPleaseWait(x, y);
    for (int m = 1; m < explorerState.currentModule; ++m) {
        if (computeModule(m) != 0) {
            resumeListings();
            restoreArea(x, y, std::move(wait));
            return 1;
        }
    }
    restoreArea(x, y, std::move(wait));
    resumeListings();
    return 0;
}

// The listings and the computation of the current module; 1 when cancelled.
int listCurrentModule() {
    const int current = explorerState.currentModule;
    const int last = netDefinition.numModules;
    if (listWeights(current) != 0) return 1;
    if (current != last) return computeModule(current);
    return computeLastModuleDecided(last);
}

}  // namespace

void viewAction() {
    if (!actionMayStart()) return;
    if (checkViewSizes(explorerState.netInput) != 0) return;
    const CursorHidden hidden;
    presentPattern();
    drawNetInputPattern();
    if (computeLowerModules() == 0) {
        if (numerical()) enterListingScreen();
        const bool cancelled = listCurrentModule() != 0;
        if (!cancelled && !numerical()) {
            float rUsed = 0.0f;
            const bool last = explorerState.currentModule == netDefinition.numModules;
            if (!last || decide(rUsed) != 0) viewModule();
        } else {
            leaveListingScreen(cancelled);
        }
    }
    setMousePosition(VIEW_CAPTION_X, VIEW_CAPTION_Y);
}

// ---------------------------------------------------------------- TRAIN
namespace {

// 'Train type' PATTERN: the current train pattern, epochs times, then its listings or view.
void trainPattern() {
    if (selectsInputSet()) {
        reportError(PATTERN_TRAINING_MESSAGE);
        return;
    }
    const CursorHidden hidden;
    presentPattern();
    drawNetInputPattern();
    int x = 0, y = 0;
    SavedArea wait = showPleaseWait(x, y);
    for (int e = 0; e < explorerState.epochs; ++e) {
        if (trainStep() != 0) {
            setMousePosition(TRAIN_CAPTION_X, TRAIN_CAPTION_Y);
            restoreArea(x, y, std::move(wait));
            return;
        }
    }
    restoreArea(x, y, std::move(wait));
    if (numerical()) enterListingScreen();
    const int current = explorerState.currentModule;
    bool cancelled = listWeights(current) != 0 || computeModule(current) != 0;
    if (!cancelled && !numerical()) viewModule();
    if (numerical()) leaveListingScreen(cancelled);
}

// 'Train type' MODULE: the current module with every train pattern, epochs times.
void trainModule() {
    const CursorHidden hidden;
    explorerState.netInput = TRAIN_FILE;
    drawTrainTypeBox();
    SavedArea area = openRunningInformation(0x72);
    const int32_t t0 = calendarSeconds32();
    runStartSeconds = t0;
    estimatedRunSeconds = 0;
    trainingRunning = true;
    const int patterns = trainSet.count;
    bool cancelled = false;
    for (int e = 1; e <= explorerState.epochs && !cancelled; ++e) {
        showEpochCount(e);
        for (int p = 0; p < patterns && !cancelled; ++p) {
            explorerState.currentPattern = static_cast<int16_t>(p);
            showCurrentPattern(p + 1);
            presentPattern();
            drawNetInputPattern();
            cancelled = trainStep() != 0;
            if (e == 1 && p == 0) {
                const int32_t t1 = calendarSeconds32();
                estimatedRunSeconds = (t1 - t0) * patterns * explorerState.epochs;
                showEstimatedTime(t0, t0 + estimatedRunSeconds);
            }
        }
    }
    explorerState.currentPattern = 0;
    trainingRunning = false;
    restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(area));
    drawNetInputPattern();
    setMousePosition(TRAIN_CAPTION_X, TRAIN_CAPTION_Y);
}

// 'Train type' NET: the whole net with the train file; 'Net input' is put back afterwards.
void trainWholeNet() {
    const CursorHidden hidden;
    const int16_t kept = explorerState.netInput;
    explorerState.netInput = TRAIN_FILE;
    trainNet();
    drawCurrentModuleBox();
    explorerState.netInput = kept;
    drawNetInputPattern();
    setMousePosition(TRAIN_CAPTION_X, TRAIN_CAPTION_Y);
}

}  // namespace

void trainAction() {
    if (!actionMayStart()) return;
    if (checkTrainSizes() != 0) return;
    clearIdentifications();
    switch (explorerState.trainType) {  // each kind hides the cursor while it runs
        case TRAIN_PATTERN:
            trainPattern();
            break;
        case TRAIN_MODULE:
            trainModule();
            break;
        default:
            trainWholeNet();
            break;
    }
}

// ---------------------------------------------------------------- RECOGNIZE
namespace {

void recognizeWholeFile() {
    if (explorerState.netInput == INPUT_FILE && explorerState.statsValid == 0)
        reportError(NO_STATISTICS_WARNING);
    const CursorHidden hidden;
    recogniseFile();
    drawCurrentModuleBox();
    drawLastRecognitionBox();
}

void recognizeCurrentPattern() {
    const int current = explorerState.currentPattern;
    const CursorHidden hidden;
    suspendListings();
    identifications[current] = NONE;
    drawNetInputPattern();
    int x = 0, y = 0;
    SavedArea wait = showPleaseWait(x, y);
    recognisePattern();
    restoreArea(x, y, std::move(wait));
    drawCurrentModuleBox();
    resumeListings();
    if (explorerState.statsValid != 1) return;
    const int perCategory =
        explorerState.netInput == TRAIN_PTT ? 1 : inputSet.count / trainSet.count;
    if (perCategory == 0) return;
    const Identification expected = static_cast<Identification>(current / perCategory);
    const Identification answer = identifications[current];
    if (answer == expected) {
        recognitionStats.lastCorrect = 100.0f;
    } else if (answer >= 0) {
        recognitionStats.lastIncorrect = 100.0f;
    }
    drawLastRecognitionBox();
}

}  // namespace

void recognizeAction() {
    if (!actionMayStart()) return;
    if (checkRecognizeSizes(explorerState.netInput) != 0) return;
    recognitionStats.lastCorrect = 0.0f;
    recognitionStats.lastIncorrect = 0.0f;
    drawLastRecognitionBox();
    const bool notDivisible = trainSet.count == 0 || inputSet.count % trainSet.count != 0;
    explorerState.statsValid = selectsInputSet() && notDivisible ? 0 : 1;
    if (netInputTakesWholeFile(explorerState.netInput)) {
        recognizeWholeFile();
    } else {
        recognizeCurrentPattern();
    }
}
