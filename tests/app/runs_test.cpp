// Training and recognition runs on the default structure under the headless backend: what a
// completed and a cancelled run leave behind, the estimate, and the pattern shown meanwhile.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/callbacks.h"
#include "engine/engine_support.h"
#include "engine/parallel.h"
#include "engine/random.h"
#include "engine/runs.h"
#include "panels/pattern_view.h"
#include "panels/running_info.h"
#include "support/headless.h"

namespace {

// Three 8 x 8 train patterns (a bar, a square, a cross) and six input patterns, two of each.
std::vector<Pattern> trainPatterns() {
    return {makePattern(8, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}),
            makePattern(8, {{2, 2}, {2, 5}, {5, 2}, {5, 5}, {3, 2}, {4, 5}, {2, 3}, {5, 4}}),
            makePattern(8, {{3, 3}, {4, 4}, {2, 2}, {5, 5}, {2, 5}, {5, 2}, {3, 4}, {4, 3}})};
}

class Runs : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        resetEngineState();
        resetNetDefinition();
        netDefinition.alpha = 0.01f;
        netDefinition.decision = 2;
        freeNet(captureNetShape());
        setDefaultStructure();
        const std::vector<Pattern> train = trainPatterns();
        setPatterns(trainSet, train, "TRAIN.PTT");
        setPatterns(inputSet, {train[0], train[0], train[1], train[1], train[2], train[2]},
                    "INPUT.PTT");
        explorerState.netInput = TRAIN_FILE;
        explorerState.displayType = NUMERICAL;  // listings on, to see that runs suspend them
        seedRandom(4321);
    }
    void TearDown() override {
        clearScript();
        testerRunning = false;
    }
    static std::vector<uint8_t> screen() {
        const uint8_t* pixels = framebufferPixels();
        return {pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT};
    }
    // Runs trainNet with `script` loaded; returns its result and the virtual time at its end.
    static int trainWithScript(const std::string& script, uint64_t& endMs) {
        loadScript(parseScript(script));
        const int result = trainNet();
        endMs = virtualMillis();
        return result;
    }
    void expectSwitchesAsBefore() {
        EXPECT_EQ(explorerState.sPlaneDisplaying, 2);
        EXPECT_EQ(explorerState.cPlaneDisplaying, 1);
        EXPECT_EQ(explorerState.weightDisplaying, 1);
    }
};

TEST_F(Runs, TrainNetCompletesAtTheLastModule) {
    const std::vector<uint8_t> before = screen();
    const std::vector<float> module2Weights = net.modules[2].excitatory;
    testing::internal::CaptureStdout();
    uint64_t endMs = 0;
    EXPECT_EQ(trainWithScript("wait 100000000\nkey 65\n", endMs), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "listings stay suspended";
    EXPECT_EQ(explorerState.currentModule, 2);
    EXPECT_EQ(explorerState.currentPattern, 0);
    EXPECT_FALSE(trainingRunning);
    expectSwitchesAsBefore();
    EXPECT_NE(net.modules[2].excitatory, module2Weights);
    // The window is gone; the last pattern drawn is train pattern 0 in the Net Input window.
    const std::vector<uint8_t> after = screen();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < 360; ++x) {
            ASSERT_EQ(after[y * SCREEN_WIDTH + x], before[y * SCREEN_WIDTH + x]) << x << "," << y;
        }
    }
}

// Escape near the end of the run falls into the training of module 2.
TEST_F(Runs, CancelledTrainNetStopsInModuleTwo) {
    uint64_t fullRunMs = 0;
    ASSERT_EQ(trainWithScript("wait 100000000\nkey 65\n", fullRunMs), 0);
    clearScript();
    seedRandom(4321);
    const std::vector<uint8_t> before = screen();
    uint64_t endMs = 0;
    const std::string escape = "wait " + std::to_string(fullRunMs - 3) + "\nkey 27\n";
    EXPECT_EQ(trainWithScript(escape, endMs), 1);
    EXPECT_LT(endMs, fullRunMs);
    EXPECT_EQ(explorerState.currentModule, 2);
    EXPECT_FALSE(trainingRunning);
    expectSwitchesAsBefore();
    const std::vector<uint8_t> after = screen();
    for (int y = 78; y <= 331 + 5; ++y) {
        for (int x = 87; x <= 305 + 5; ++x) {
            ASSERT_EQ(after[y * SCREEN_WIDTH + x], before[y * SCREEN_WIDTH + x]) << x << "," << y;
        }
    }
}

TEST_F(Runs, RecogniseFileScoresEveryPattern) {
    uint64_t endMs = 0;
    ASSERT_EQ(trainWithScript("wait 100000000\nkey 65\n", endMs), 0);
    clearScript();
    std::fill(std::begin(identifications), std::end(identifications), Identification{77});
    explorerState.netInput = INPUT_FILE;
    explorerState.currentPattern = 3;
    EXPECT_EQ(recogniseFile(), 0);
    EXPECT_FALSE(recognitionRunning);
    EXPECT_EQ(explorerState.currentPattern, 0);
    EXPECT_EQ(explorerState.currentModule, 2);
    expectSwitchesAsBefore();
    int correct = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(identifications[i] >= SEVERAL && identifications[i] <= 2) << i;
        if (identifications[i] == i / 2) ++correct;
    }
    EXPECT_EQ(identifications[6], 77);
    EXPECT_EQ(recognitionStats.correctCount, correct);
    EXPECT_EQ(recognitionStats.lastCorrect, static_cast<float>(correct) * 100.0f / 6.0f);
}

// The progress a run reports, recorded on the way to the window.
std::vector<std::vector<int>> progressSeen;
void (*windowProgress)(const RunProgress&) = nullptr;
void recordProgress(const RunProgress& progress) {
    progressSeen.push_back({progress.event, progress.value, progress.total});
    windowProgress(progress);
}

// 24 input patterns (the train patterns with a few cells flipped) recognised on 1 to 4 threads:
// the patterns go side by side from the second on, and everything the run leaves is the bytes
// of the sequential run (one thread): the answers, the statistics with the tally, every cell of
// the net (the input layer holding pattern 0, the modules the last pattern), the progress
// reported, in order, and the keyboard polls (the virtual clock advances by one per poll). An
// Escape half-way cancels at the same pattern.
TEST_F(Runs, SideBySideFileRecognitionEqualsTheSequentialRun) {
    uint64_t endMs = 0;
    ASSERT_EQ(trainWithScript("wait 100000000\nkey 65\n", endMs), 0);
    clearScript();
    const std::vector<Pattern> train = trainPatterns();
    std::vector<Pattern> input;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> cell(0, 63);
    for (int category = 0; category < 3; ++category) {
        for (int i = 0; i < 8; ++i) {
            Pattern pattern = train[static_cast<size_t>(category)];
            for (int flip = 0; flip < 3 * i; ++flip) {
                const int bit = cell(random);
                pattern.bits[static_cast<size_t>(bit / 8)] ^=
                    static_cast<uint8_t>(0x80u >> (bit % 8));
            }
            input.push_back(pattern);
        }
    }
    setPatterns(inputSet, input, "INPUT.PTT");
    explorerState.netInput = INPUT_FILE;
    netDefinition.decision = 3;
    windowProgress = engineCallbacks.progress;
    engineCallbacks.progress = recordProgress;
    const int kept = workerThreads();
    std::vector<uint8_t> first;
    int cancelledAt = -1;
    std::vector<Identification> cancelledAnswers;
    for (int threads = 1; threads <= 4; ++threads) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        setWorkerThreads(threads);
        std::fill(std::begin(identifications), std::end(identifications), Identification{77});
        resetRecognitionStats();
        recognitionStats.correctTally[3] = 9;
        for (int m = 1; m <= 2; ++m) {
            std::fill(net.modules[m].sCells.begin(), net.modules[m].sCells.end(), -1.0f);
            std::fill(net.modules[m].cCells.begin(), net.modules[m].cCells.end(), -1.0f);
        }
        progressSeen.clear();
        const uint64_t start = virtualMillis();
        EXPECT_EQ(recogniseFile(), 0);
        const uint64_t polls = virtualMillis() - start;
        std::vector<uint8_t> bytes;
        const auto append = [&bytes](const void* data, size_t size) {
            const auto* from = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), from, from + size);
        };
        append(identifications, sizeof identifications);
        append(&recognitionStats, sizeof recognitionStats);
        append(net.input.data(), net.input.size() * sizeof(float));
        for (int m = 1; m <= 2; ++m) {
            append(net.modules[m].sCells.data(), net.modules[m].sCells.size() * sizeof(float));
            append(net.modules[m].cCells.data(), net.modules[m].cCells.size() * sizeof(float));
        }
        for (const std::vector<int>& event : progressSeen)
            append(event.data(), event.size() * sizeof(int));
        append(&polls, sizeof polls);
        if (threads == 1) {
            first = bytes;
            EXPECT_GT(recognitionStats.correctCount, 0);
        }
        EXPECT_TRUE(bytes == first);
        // Escape after half the polls of the run.
        std::fill(std::begin(identifications), std::end(identifications), Identification{77});
        loadScript(parseScript("wait " + std::to_string(polls / 2) + "\nkey 27\n"));
        EXPECT_EQ(recogniseFile(), 1);
        clearScript();
        const std::vector<Identification> answers(std::begin(identifications),
                                                  std::end(identifications));
        if (threads == 1) {
            cancelledAt = explorerState.currentPattern;
            cancelledAnswers = answers;
            EXPECT_GT(cancelledAt, 1);
            EXPECT_LT(cancelledAt, 23);
            EXPECT_NE(answers[static_cast<size_t>(cancelledAt - 1)], 77);
            EXPECT_EQ(answers[static_cast<size_t>(cancelledAt)], 77);
        }
        EXPECT_EQ(explorerState.currentPattern, cancelledAt);
        EXPECT_EQ(answers, cancelledAnswers);
    }
    engineCallbacks.progress = windowProgress;
    setWorkerThreads(kept);
}

// trainNet on 1 to 4 threads, on three modules with clipped windows: from module 2 on the cells
// below it are computed side by side, and the run leaves the bytes of the sequential one (the
// weights, every cell, the progress and the keyboard polls); an Escape near the end stops it at the
// same step with the same weights.
TEST_F(Runs, SideBySideTrainingEqualsTheSequentialRun) {
    buildNet({{1, 8, 1}, {6, 8, 3}, {6, 8, 3}, {6, 6, 3}, {6, 6, 3}, {3, 4, 3}, {3, 1, 4}});
    windowProgress = engineCallbacks.progress;
    engineCallbacks.progress = recordProgress;
    const int kept = workerThreads();
    std::vector<uint8_t> first, firstCancelled;
    for (int threads = 1; threads <= 4; ++threads) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        setWorkerThreads(threads);
        const auto state = [](uint64_t polls, bool withCells) {
            std::vector<uint8_t> bytes;
            const auto append = [&bytes](const void* data, size_t size) {
                const auto* from = static_cast<const uint8_t*>(data);
                bytes.insert(bytes.end(), from, from + size);
            };
            if (withCells) append(net.input.data(), net.input.size() * sizeof(float));
            for (int m = 1; m <= 3; ++m) {
                for (const auto* values : {&net.modules[m].sCells, &net.modules[m].cCells}) {
                    if (withCells) append(values->data(), values->size() * sizeof(float));
                }
                for (const auto* values : {&net.modules[m].excitatory, &net.modules[m].inhibitory})
                    append(values->data(), values->size() * sizeof(float));
            }
            for (const std::vector<int>& event : progressSeen)
                append(event.data(), event.size() * sizeof(int));
            append(&polls, sizeof polls);
            append(&explorerState.currentModule, sizeof explorerState.currentModule);
            append(&explorerState.currentPattern, sizeof explorerState.currentPattern);
            return bytes;
        };
        seedRandom(4321);
        progressSeen.clear();
        uint64_t polls = 0;  // the virtual time at the end: one per keyboard poll
        ASSERT_EQ(trainWithScript("wait 100000000\nkey 65\n", polls), 0);
        clearScript();
        const std::vector<uint8_t> bytes = state(polls, true);
        if (threads == 1) first = bytes;
        EXPECT_TRUE(bytes == first);
        // Escape a few polls before the end: in module 3, in the last epoch.
        seedRandom(4321);
        progressSeen.clear();
        uint64_t endMs = 0;
        EXPECT_EQ(trainWithScript("wait " + std::to_string(polls - 5) + "\nkey 27\n", endMs), 1);
        clearScript();
        EXPECT_EQ(explorerState.currentModule, 3);
        const std::vector<uint8_t> cancelled = state(0, false);
        if (threads == 1) firstCancelled = cancelled;
        EXPECT_TRUE(cancelled == firstCancelled);
    }
    engineCallbacks.progress = windowProgress;
    setWorkerThreads(kept);
}

TEST_F(Runs, CancelledRecognitionKeepsTheStatistics) {
    recognitionStats.lastCorrect = 42.0f;
    explorerState.netInput = INPUT_FILE;
    keyboardPush(27);
    EXPECT_EQ(recogniseFile(), 1);
    EXPECT_EQ(recognitionStats.lastCorrect, 42.0f);
    EXPECT_FALSE(recognitionRunning);
    expectSwitchesAsBefore();
}

// 50 hundredths for the first step of module 2, 3.00 s for module 1, 3 patterns, 2 epochs.
TEST_F(Runs, TrainingEstimate) {
    EXPECT_EQ(trainingEstimate(50, 300, 2), 7);
    // In the Tester's first test: the series of 3 tests, recognition of 6 input patterns.
    testerRunning = true;
    EXPECT_EQ(trainingEstimate(50, 300, 2), (300 + 300 + 50 * 6) * 3 / 100 + 1);
    // Long steps do not wrap 32 bits: 100 s a step, 100 patterns, 10,000 epochs, 2 modules
    // make 2 x 10^10 hundredths.
    testerRunning = false;
    trainSet.count = 100;
    explorerState.epochs = 10000;
    EXPECT_EQ(trainingEstimate(10000, 0, 1), 200'000'001);
}

// A 16-cell pattern is drawn with pitch 6 and offset 7 from (380, 312); its answer beside it.
TEST_F(Runs, NetInputPatternGeometry) {
    Pattern wide = makePattern(16, {{0, 0}, {15, 15}});
    setPatterns(inputSet, {wide}, "INPUT.PTT");
    setPatterns(trainSet, {wide}, "TRAIN.PTT");
    explorerState.netInput = INPUT_PTT;
    identifications[0] = 0;
    drawNetInputPattern();
    EXPECT_EQ(inputSet.patterns[0].cellPixels, 5);
    EXPECT_EQ(inputSet.patterns[0].originX, 380);
    EXPECT_EQ(inputSet.patterns[0].originY, 312);
    EXPECT_EQ(trainSet.patterns[0].originX, 516);
    EXPECT_EQ(trainSet.patterns[0].originY, 313);
    EXPECT_EQ(getPixel(380, 312), BLUE);                              // grid
    EXPECT_EQ(getPixel(381, 313), YELLOW);                            // cell (0, 0)
    EXPECT_EQ(getPixel(387, 313), BLUE);                              // cell (1, 0), clear
    EXPECT_EQ(getPixel(380 + 15 * 6 + 3, 312 + 15 * 6 + 3), YELLOW);  // cell (15, 15)
    EXPECT_EQ(getPixel(517, 314), YELLOW);                            // the answer's cell (0, 0)
    EXPECT_EQ(patternCell(inputSet.patterns[0], 15, 15), 1);
    EXPECT_EQ(patternCell(inputSet.patterns[0], 14, 15), 0);
    // Several answers: a solid yellow square with blue gaps.
    identifications[0] = SEVERAL;
    drawNetInputPattern();
    EXPECT_EQ(getPixel(516, 313), YELLOW);
    EXPECT_EQ(getPixel(521, 313), BLUE);
    EXPECT_EQ(getPixel(522, 313), YELLOW);
}

}  // namespace
