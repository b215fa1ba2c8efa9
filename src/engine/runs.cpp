// Training and recognition runs, with their progress in the 'Running Information' window.
#include "engine/runs.h"

#include <algorithm>
#include <cstdint>

#include "engine/callbacks.h"
#include "engine/compute.h"
#include "engine/learning.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/parallel.h"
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

void reportModuleProgress(int i, int total) {
    reportRunProgress(RUN_MODULE, i, total);
}

// True when patterns [0, n) of the set all fit the input layer, so that none of them would be
// refused with the size message.
bool everyPatternFits(const PatternSet& set, int n) {
    const int side = netDefinition.planeSize[0];
    if (side != net.inputSide || n > MAX_PATTERNS) return false;
    for (int p = 0; p < n; ++p) {
        if (set.patterns[p].width != side || set.patterns[p].height < side) return false;
    }
    return true;
}

// Patterns [first, n) of the set recognised side by side on the worker threads. As they
// complete, in order, this thread goes through each as recognisePattern would have: its
// number, each module with the keyboard looked at after each of its planes, the same again for
// each r the decision tried, its answer stored and shown. So the run reports and polls exactly
// as the sequential one, and an Escape cancels at the same point of the same pattern (result
// 1; its answer is not stored). The window's cells end with those of the last pattern.
int recogniseSideBySide(const PatternSet& set, int first, int n) {
    const int modules = netDefinition.numModules;
    RecognitionResults results;
    int reported = first;
    bool cancelled = false;
    const auto polls = [](int count) {
        for (int i = 0; i < count; ++i) {
            if (escapeAmongWaitingKeys()) return true;
        }
        return false;
    };
    const auto replay = [&] {
        while (!cancelled && reported < n && patternDone(results, reported - first)) {
            const size_t index = static_cast<size_t>(reported - first);
            explorerState.currentPattern = static_cast<int16_t>(reported);
            reportRunProgress(RUN_PATTERN, reported + 1);
            for (int i = 1; i <= modules && !cancelled; ++i) {
                reportModuleProgress(i, modules);
                cancelled = polls(2 * net.modules[i].planes);
            }
            for (int t = 0; t < results.tries[index] && !cancelled; ++t)
                cancelled = polls(2 * net.modules[modules].planes);
            if (cancelled) break;
            if (reported < IDENTIFICATION_COUNT) identifications[reported] = results.answers[index];
            reportRunProgress(RUN_NET_INPUT);
            ++reported;
        }
        return cancelled;
    };
    const Cells cells = netCells();
    SideBySideOptions options;
    options.lastCellsInto = &cells;
    options.between = replay;
    recognisePatterns(
        netDefinition, net,
        std::span<const Pattern>(set.patterns.data() + first, static_cast<size_t>(n - first)),
        results, options);
    replay();
    return cancelled ? 1 : 0;
}

// Starts a run's clocks (outside a series, whose clocks run from its start).
void startRunClocks() {
    if (testerRunning) return;
    runStartSeconds = calendarSeconds32();
    runStartTicks = readClockTicks();
    estimatedRunSeconds = 0;
}

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The train patterns' cells below the module being trained, computed side by side: the modules
// below it do not learn while it does, so each pattern's cells there are the same in every
// step. For each pattern the C-layer module - 1, and every cell below the module of the last
// pattern (what the sequential steps leave in the window's cells).
struct CellsBelow {
    int module = 0;                         // the module whose input they are; 0: none yet
    std::vector<std::vector<float>> input;  // per pattern: the C-layer of module - 1
    PatternCells last;
};

// The cells below module m of train patterns [1, P) (pattern 0's come from its sequential step,
// whose cells the window holds).
void computeCellsBelow(int m, CellsBelow& below) {
    const int patterns = trainSet.count;
    below.input.assign(static_cast<size_t>(patterns), {});
    below.input[0] = net.modules[m - 1].cCells;
    below.last.shapeFor(net);
    const Cells last = below.last.cells();
    computePatternsSideBySide(
        netDefinition, net,
        std::span<const Pattern>(trainSet.patterns.data() + 1, static_cast<size_t>(patterns - 1)),
        m - 1, [&](int p, const Cells& cells) {
            const size_t size = net.modules[m - 1].cCells.size();
            below.input[static_cast<size_t>(p + 1)].assign(cells.c[m - 1], cells.c[m - 1] + size);
            if (p + 1 == patterns - 1) copyCells(net, cells, last, m - 1);
        });
    below.module = m;
}

// trainStep for train pattern p of module m with the cells below m taken from `below`: it
// reports the modules below and looks at the keyboard after each of their planes as their
// computation would, so the step polls and reports as trainStep does.
int trainStepFromBelow(int m, int p, CellsBelow& below) {
    suspendListings();
    for (int i = 1; i < m; ++i) {
        if (trainingRunning || testerRunning) reportModuleProgress(i, m);
        for (int plane = 0; plane < 2 * net.modules[i].planes; ++plane) {
            if (escapeAmongWaitingKeys()) {
                resumeListings();
                return 1;
            }
        }
    }
    if (p == trainSet.count - 1) {
        copyCells(net, below.last.cells(), netCells(), m - 1);
    } else {
        const std::vector<float>& input = below.input[static_cast<size_t>(p)];
        std::copy(input.begin(), input.end(), net.modules[m - 1].cCells.begin());
    }
    forgetKeptSums();
    if (trainingRunning || testerRunning) reportModuleProgress(m, m);
    if (computeModule(m) != 0) return 1;
    if (learnModule(m) != 0) {
        resumeListings();
        return 1;
    }
    resumeListings();
    return 0;
}

// One epoch of module m over every train pattern; 1 when cancelled. From module 2 on, with
// threads to share them, the cells below m are computed side by side once for the module (after
// the first step, which sets the estimate) and every step computes only module m.
int trainEpoch(int m, int epoch, uint32_t moduleStart, CellsBelow& below) {
    const int patterns = trainSet.count;
    const bool sideBySide =
        m >= 2 && workerThreads() > 1 && patterns > 2 && everyPatternFits(trainSet, patterns);
    for (int p = 0; p < patterns; ++p) {
        explorerState.currentPattern = static_cast<int16_t>(p);
        reportRunProgress(RUN_PATTERN, p + 1);
        presentPattern();
        reportRunProgress(RUN_NET_INPUT);
        const bool fromBelow = sideBySide && below.module == m;
        if ((fromBelow ? trainStepFromBelow(m, p, below) : trainStep()) != 0) return 1;
        const uint32_t now = readClockTicks();
        if (p == 0 && epoch == 0) {
            const int32_t one = elapsedHundredths(moduleStart, now);
            const int32_t done = elapsedHundredths(runStartTicks, moduleStart);
            if (!testerRunning || testerState.currentTest == 1) {
                estimatedRunSeconds = trainingEstimate(one, done, m);
            }
            reportRunProgress(RUN_ESTIMATE);
        }
        if (sideBySide && !fromBelow && p == 0) computeCellsBelow(m, below);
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
    CellsBelow below;
    trainingRunning = true;
    explorerState.currentModule = 1;
    while (explorerState.currentModule <= modules) {
        const int m = explorerState.currentModule;
        reportRunProgress(RUN_TRAINED_MODULE, m);
        for (int epoch = 0; epoch < explorerState.epochs; ++epoch) {
            reportRunProgress(RUN_EPOCH, epoch + 1);
            if (trainEpoch(m, epoch, moduleStart, below) != 0) {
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
    // The first pattern alone (its layers shared by the threads), for the estimate; the others
    // side by side when there are threads to share them.
    const bool sideBySide = workerThreads() > 1 && n > 2 && everyPatternFits(netInputPatterns(), n);
    for (int p = 0; p < n; ++p) {
        bool cancelled = false;
        if (sideBySide && p == 1) {
            cancelled = recogniseSideBySide(netInputPatterns(), p, n) != 0;
        } else {
            explorerState.currentPattern = static_cast<int16_t>(p);
            reportRunProgress(RUN_PATTERN, p + 1);
            cancelled = recognisePattern() != 0;
        }
        if (cancelled) {
            reportRunProgress(RUN_CLOSES);
            resumeListings();
            recognitionRunning = false;
            return 1;
        }
        if (sideBySide && p == 1) break;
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
