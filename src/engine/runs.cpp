// Training and recognition runs, with their progress in the 'Running Information' window.
#include "engine/runs.h"

#include <algorithm>
#include <cstdint>

#include "app/workmode.h"
#include "engine/compute.h"
#include "engine/learning.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "files/patterns.h"
#include "gui/screen.h"
#include "gui/windows.h"
#include "panels/pattern_view.h"
#include "panels/running_info.h"

bool trainingRunning = false;
bool recognitionRunning = false;
bool testerRunning = false;
int32_t runStartSeconds = 0;
uint32_t runStartTicks = 0;

namespace {

int netInputPatternCount() {
    return explorerState.netInput <= TRAIN_FILE ? trainSet.count : inputSet.count;
}

// A run's own window goes back unless the Tester's window is the one in use.
void closeRunWindow(SavedArea& area) {
    if (!testerRunning) restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(area));
}

// Opens the run's own window and starts its clocks (outside the Tester).
SavedArea startRun(RunRows rows) {
    SavedArea area = openRunningInformation(rows);
    runStartSeconds = calendarSeconds32();
    runStartTicks = readClockTicks();
    estimatedRunSeconds = 0;
    return area;
}

void reportModuleProgress(int i, int total) {
    showCurrentModule(i, total);
    showElapsedTime(runStartSeconds, calendarSeconds32());
}

// In the Tester's window: the rows of a training phase, the pattern total being that of the
// train set.
void showTesterTrainingRows() {
    showActivity(ACTIVITY_TRAIN);
    drawTrainedModuleRow(ROW_TRAINED_MODULE);
    drawEpochCountRow(ROW_EPOCH_COUNT);
    const int16_t kept = explorerState.netInput;
    explorerState.netInput = TRAIN_PTT;
    drawCurrentPatternRow(ROW_CURRENT_PATTERN);
    explorerState.netInput = kept;
}

// In the Tester's window: the rows of a recognition phase.
void showTesterRecognitionRows() {
    showActivity(ACTIVITY_RECOGNITION);
    fillRect(Rect{218, 148, 281, 161}, LIGHTBLUE);
    fillRect(Rect{218, 161, 281, 174}, LIGHTBLUE);
    drawTrainedModuleRow(0);
    drawEpochCountRow(0);
    drawCurrentPatternRow(ROW_CURRENT_PATTERN);
}

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// One epoch of module m over every train pattern; 1 when cancelled.
int trainEpoch(int m, int epoch, uint32_t moduleStart) {
    const int patterns = trainSet.count;
    for (int p = 0; p < patterns; ++p) {
        explorerState.currentPattern = static_cast<int16_t>(p);
        showCurrentPattern(p + 1);
        presentPattern();
        drawNetInputPattern();
        if (trainStep() != 0) return 1;
        const uint32_t now = readClockTicks();
        if (p == 0 && epoch == 0) {
            const int32_t one = elapsedHundredths(moduleStart, now);
            const int32_t done = elapsedHundredths(runStartTicks, moduleStart);
            if (!testerRunning || testerState.currentTest == 1) {
                estimatedRunSeconds = trainingEstimate(one, done, m);
            }
            showEstimatedTime(0, estimatedRunSeconds);
        }
    }
    return 0;
}

}  // namespace

int32_t trainingEstimate(int32_t one, int32_t done, int m) {
    // 64-bit intermediates: long steps times many patterns and epochs would wrap 32 bits.
    const int64_t steps =
        int64_t{trainSet.count} * explorerState.epochs * (netDefinition.numModules - m + 1);
    int64_t hundredths = int64_t{one} * steps + done;
    if (!testerRunning) return clampToInt32(hundredths / 100 + 1);
    hundredths += int64_t{one} * inputSet.count;
    return clampToInt32(hundredths * testerState.numTests / 100 + 1);
}

int trainStep() {
    suspendListings();
    const int target = explorerState.currentModule;
    for (int i = 1; i <= target; ++i) {
        if (trainingRunning || testerRunning) reportModuleProgress(i, target);
        if (computeModule(i) != 0) return 1;
    }
    if (learnModule(target) != 0) {
        resumeListings();
        return 1;
    }
    resumeListings();
    return 0;
}

int trainNet() {
    const int modules = netDefinition.numModules;
    clearIdentifications();
    for (int m = 1; m <= modules; ++m)
        randomiseModuleWeights(m);
    SavedArea area;
    if (!testerRunning) {
        area = startRun(0xFA);
    } else {
        showTesterTrainingRows();
    }
    uint32_t moduleStart = runStartTicks;
    trainingRunning = true;
    explorerState.currentModule = 1;
    while (explorerState.currentModule <= modules) {
        const int m = explorerState.currentModule;
        showTrainedModule(m);
        for (int epoch = 0; epoch < explorerState.epochs; ++epoch) {
            showEpochCount(epoch + 1);
            if (trainEpoch(m, epoch, moduleStart) != 0) {
                closeRunWindow(area);
                trainingRunning = false;
                return 1;
            }
        }
        moduleStart = readClockTicks();
        explorerState.currentModule = static_cast<int16_t>(m + 1);
    }
    explorerState.currentPattern = 0;
    drawNetInputPattern();
    explorerState.currentModule = static_cast<int16_t>(modules);
    trainingRunning = false;
    closeRunWindow(area);
    return 0;
}

int recognisePattern() {
    const int modules = netDefinition.numModules;
    explorerState.currentModule = static_cast<int16_t>(modules);
    presentPattern();
    for (int i = 1; i <= modules; ++i) {
        if (recognitionRunning || testerRunning) reportModuleProgress(i, modules);
        if (computeModule(i) != 0) return 1;
    }
    float rUsed = 0.0f;
    if (decide(rUsed) == 0) return 1;
    drawNetInputPattern();
    return 0;
}

int recogniseFile() {
    const int n = netInputPatternCount();
    suspendListings();
    recognitionRunning = true;
    SavedArea area;
    if (!testerRunning) {
        area = startRun(0x21);
    } else {
        showTesterRecognitionRows();
    }
    for (int p = 0; p < n; ++p) {
        explorerState.currentPattern = static_cast<int16_t>(p);
        showCurrentPattern(p + 1);
        if (recognisePattern() != 0) {
            closeRunWindow(area);
            resumeListings();
            recognitionRunning = false;
            return 1;
        }
        if (!testerRunning && p == 0) {
            const int64_t one = elapsedHundredths(runStartTicks, readClockTicks());
            estimatedRunSeconds = clampToInt32(one * n / 100 + 1);
            showEstimatedTime(0, estimatedRunSeconds);
        }
    }
    recognitionRunning = false;
    closeRunWindow(area);
    resumeListings();
    explorerState.currentPattern = 0;
    presentPattern();
    drawNetInputPattern();
    scoreRecognition(n);
    return 0;
}
