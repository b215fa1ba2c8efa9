// Training and recognition runs, with their progress in the 'Running Information' window.
#include "engine/runs.h"

#include <algorithm>
#include <cstdint>

#include "engine/callbacks.h"
#include "engine/compute.h"
#include "engine/learning.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/run_clock.h"
#include "engine/work_state.h"
#include "files/patterns.h"

bool trainingRunning = false;
bool recognitionRunning = false;
bool testerRunning = false;
int32_t runStartSeconds = 0;
uint32_t runStartTicks = 0;

namespace {

// Starts a run's clocks (outside a series, whose clocks run from its start).
void startRunClocks() {
    if (testerRunning) return;
    runStartSeconds = calendarSeconds32();
    runStartTicks = readClockTicks();
    estimatedRunSeconds = 0;
}

void reportModuleProgress(int i, int total) {
    reportRunProgress(RUN_MODULE, i, total);
}

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// One epoch of module m over every train pattern; 1 when cancelled.
int trainEpoch(int m, int epoch, uint32_t moduleStart) {
    const int patterns = trainSet.count;
    for (int p = 0; p < patterns; ++p) {
        explorerState.currentPattern = static_cast<int16_t>(p);
        reportRunProgress(RUN_PATTERN, p + 1);
        presentPattern();
        reportRunProgress(RUN_NET_INPUT);
        if (trainStep() != 0) return 1;
        const uint32_t now = readClockTicks();
        if (p == 0 && epoch == 0) {
            const int32_t one = elapsedHundredths(moduleStart, now);
            const int32_t done = elapsedHundredths(runStartTicks, moduleStart);
            if (!testerRunning || testerState.currentTest == 1) {
                estimatedRunSeconds = trainingEstimate(one, done, m);
            }
            reportRunProgress(RUN_ESTIMATE);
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
    reportRunProgress(RUN_TRAINING_OPENS, 0, trainSet.count);
    startRunClocks();
    uint32_t moduleStart = runStartTicks;
    trainingRunning = true;
    explorerState.currentModule = 1;
    while (explorerState.currentModule <= modules) {
        const int m = explorerState.currentModule;
        reportRunProgress(RUN_TRAINED_MODULE, m);
        for (int epoch = 0; epoch < explorerState.epochs; ++epoch) {
            reportRunProgress(RUN_EPOCH, epoch + 1);
            if (trainEpoch(m, epoch, moduleStart) != 0) {
                reportRunProgress(RUN_CLOSES);
                trainingRunning = false;
                return 1;
            }
        }
        moduleStart = readClockTicks();
        explorerState.currentModule = static_cast<int16_t>(m + 1);
    }
    explorerState.currentPattern = 0;
    reportRunProgress(RUN_NET_INPUT);
    explorerState.currentModule = static_cast<int16_t>(modules);
    trainingRunning = false;
    reportRunProgress(RUN_CLOSES);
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
    reportRunProgress(RUN_NET_INPUT);
    return 0;
}

int recogniseFile() {
    const int n = netInputPatterns().count;
    suspendListings();
    recognitionRunning = true;
    reportRunProgress(RUN_RECOGNITION_OPENS, 0, n);
    startRunClocks();
    for (int p = 0; p < n; ++p) {
        explorerState.currentPattern = static_cast<int16_t>(p);
        reportRunProgress(RUN_PATTERN, p + 1);
        if (recognisePattern() != 0) {
            reportRunProgress(RUN_CLOSES);
            resumeListings();
            recognitionRunning = false;
            return 1;
        }
        if (!testerRunning && p == 0) {
            const int64_t one = elapsedHundredths(runStartTicks, readClockTicks());
            estimatedRunSeconds = clampToInt32(one * n / 100 + 1);
            reportRunProgress(RUN_ESTIMATE);
        }
    }
    recognitionRunning = false;
    reportRunProgress(RUN_CLOSES);
    resumeListings();
    explorerState.currentPattern = 0;
    presentPattern();
    reportRunProgress(RUN_NET_INPUT);
    scoreRecognition(n);
    return 0;
}
