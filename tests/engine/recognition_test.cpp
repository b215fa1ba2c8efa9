// The decision on the output layer and its search over r, and the scoring of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/compute.h"
#include "engine/parallel.h"
#include "engine_support.h"
#include "support/test_keys.h"

namespace {

// A stand-in for the recomputation: records each r tried and activates the output planes the
// case's rule gives for it.
std::vector<float> triedR;
std::function<std::vector<int>(float)> outputsFor;
// Index of the recomputation call that returns 1 instead of computing; -1 never matches because
// triedR's size is never negative.
int cancelAtCall = -1;

// The output layer has side 1, so each C-plane is one cell: every plane is cleared first, then the
// listed planes are set to 0.5.
void setOutputs(const std::vector<int>& active) {
    const int m = explorerState.currentModule;
    for (int p = 0; p < net.modules[m].planes; ++p)
        cPlane(m, p)[0] = 0.0f;
    for (int p : active)
        cPlane(m, p)[0] = 0.5f;
}

int fakeRecompute(int m) {
    // The check comes before recording, so with cancelAtCall 1 the first call records its r and
    // the second cancels with none recorded.
    if (static_cast<int>(triedR.size()) == cancelAtCall) return 1;
    triedR.push_back(netDefinition.r[m]);
    setOutputs(outputsFor(netDefinition.r[m]));
    return 0;
}

class Decide : public testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        buildNet({{1, 8, 1}, {6, 6, 3}, {6, 4, 3}, {3, 2, 3}, {3, 1, 2}});
        explorerState.currentModule = 2;
        explorerState.currentPattern = 4;
        // decide calls whatever decideRecompute holds; TearDown puts computeModule back so later
        // tests use the real computation.
        decideRecompute = fakeRecompute;
        triedR.clear();
        cancelAtCall = -1;
    }
    void TearDown() override { decideRecompute = computeModule; }

    // Runs decide from the given start; returns the r it ended with.
    float run(float r0, int allowed, const std::vector<int>& initial,
              std::function<std::vector<int>(float)> rule) {
        netDefinition.r[2] = r0;
        netDefinition.decision = static_cast<int16_t>(allowed);
        outputsFor = std::move(rule);
        setOutputs(initial);
        float rUsed = -1.0f;
        // decide fills rUsed with the r it ended on and must put netDefinition.r back to r0
        // whatever it tried.
        EXPECT_EQ(decide(rUsed), 1);
        EXPECT_EQ(netDefinition.r[2], r0) << "r is put back";
        return rUsed;
    }
};

TEST_F(Decide, WithoutAdjustmentsTheFirstCountStands) {
    const auto never = [](float) -> std::vector<int> { return {}; };
    // With no adjustments allowed nothing is recomputed: three active outputs give SEVERAL, none
    // give NONE, and a single active plane 2 gives 2.
    EXPECT_EQ(run(2.0f, 0, {0, 1, 2}, never), 2.0f);
    EXPECT_EQ(identifications[4], SEVERAL);
    run(2.0f, 0, {}, never);
    EXPECT_EQ(identifications[4], NONE);
    run(2.0f, 0, {2}, never);
    EXPECT_EQ(identifications[4], 2);
    EXPECT_TRUE(triedR.empty());
    EXPECT_EQ(countActiveOutputs().count, 1);
}

TEST_F(Decide, TooManyOutputsDoubleR) {
    // One output remains from r = 16 on.
    auto rule = [](float r) -> std::vector<int> {
        if (r >= 16.0f) return {1};
        return {0, 1};
    };
    // From r = 2 with two outputs, r doubles to 4, 8 and 16; at 16 only plane 1 is active, so the
    // answer is 1 and rUsed is 16.
    EXPECT_EQ(run(2.0f, 3, {0, 1}, rule), 16.0f);
    EXPECT_EQ(triedR, (std::vector<float>{4.0f, 8.0f, 16.0f}));
    EXPECT_EQ(identifications[4], 1);
    // Still two after three doublings: several.
    triedR.clear();
    // The rule always gives two outputs, so three allowed doublings end at 16 with SEVERAL.
    EXPECT_EQ(run(2.0f, 3, {0, 1}, [](float) -> std::vector<int> { return {0, 2}; }), 16.0f);
    EXPECT_EQ(triedR.size(), 3u);
    EXPECT_EQ(identifications[4], SEVERAL);
}

TEST_F(Decide, NoOutputHalvesBetweenZeroAndR) {
    const struct {
        const char* what;
        std::vector<int> atTwo;
        std::vector<float> tried;
        Identification answer;
    } cases[] = {
        {"none at 2: then 1", {}, {2.0f, 1.0f}, NONE},
        {"several at 2: then 3", {0, 2}, {2.0f, 3.0f}, NONE},
        {"one at 2: stop", {2}, {2.0f}, 2},
    };
    for (const auto& c : cases) {
        triedR.clear();
        const std::vector<int> atTwo = c.atTwo;
        // Starting at r = 4 with no output, the first try is 2, halfway between 0 and 4; none
        // there leads to 1, several there lead to 3 (halfway between 2 and 4), and exactly one
        // stops the search at 2.
        const float rUsed = run(4.0f, 2, {}, [atTwo](float r) -> std::vector<int> {
            return r == 2.0f ? atTwo : std::vector<int>{};
        });
        EXPECT_EQ(triedR, c.tried) << c.what;
        EXPECT_EQ(rUsed, c.tried.back()) << c.what;
        EXPECT_EQ(identifications[4], c.answer) << c.what;
    }
}

// Doubling overshoots to no output: the search continues between r0 and the overshoot.
TEST_F(Decide, OvershootSearchesBetweenR0AndTheOvershoot) {
    // From r = 2 with two outputs, doubling to 4 gives none, so the search tries 3 (two outputs
    // again) and then 3.5, halfway between 3 and 4, which gives none.
    auto rule = [](float r) -> std::vector<int> {
        if (r >= 3.5f) return {};
        return {0, 1};
    };
    EXPECT_EQ(run(2.0f, 2, {0, 1}, rule), 3.5f);
    EXPECT_EQ(triedR, (std::vector<float>{4.0f, 3.0f, 3.5f}));
    EXPECT_EQ(identifications[4], NONE);
}

TEST_F(Decide, CancelledRecomputationStoresNothing) {
    identifications[4] = 1;
    netDefinition.r[2] = 2.0f;
    netDefinition.decision = 3;
    outputsFor = [](float) -> std::vector<int> { return {0, 1}; };
    setOutputs({0, 1});
    // The recomputation at r = 4 proceeds and the next one cancels, so decide returns 0, r goes
    // back to 2 and the earlier answer 1 stays.
    cancelAtCall = 1;
    float rUsed = -1.0f;
    EXPECT_EQ(decide(rUsed), 0);
    EXPECT_EQ(netDefinition.r[2], 2.0f);
    EXPECT_EQ(identifications[4], 1);
}

// ---------------------------------------------------------------- the search on kept sums
// The decision recomputing every r from the S-cells' kept sums against the full recomputation of
// the module, on a net whose last S-layer reads clipped windows (side 5 over a C-layer of side 6
// with mask 3), over many nets and start values so that every path of the search is taken.
std::vector<float> fullTried;

int fullRecompute(int m) {
    // Records each r before running computeModule, so fullTried shows which search steps the case
    // took.
    fullTried.push_back(netDefinition.r[m]);
    return computeModule(m);
}

class KeptSums : public testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        buildNet({{1, 10, 1}, {4, 8, 3}, {4, 6, 3}, {6, 5, 3}, {6, 1, 4}});
        explorerState.currentModule = 2;
        explorerState.currentPattern = 0;
    }
    void TearDown() override { decideRecompute = computeModule; }

    // A random net and input, computed up to module 2.
    void randomNet(unsigned seed, float r0, int allowed) {
        std::mt19937 random(seed);
        // seed % 3 chooses among three inhibitory scales, so the seeds differ in how many outputs
        // the forward pass leaves active.
        const float inhibition = std::array{0.5f, 4.0f, 40.0f}[seed % 3];
        fillRandom(net.input, random, 1.0f, 0.5);
        for (float& u : net.input)
            u = u > 0.0f ? 1.0f : 0.0f;
        for (int m = 1; m <= 2; ++m) {
            fillRandom(net.modules[m].excitatory, random, 1.0f);
            fillRandom(net.modules[m].inhibitory, random, inhibition);
        }
        netDefinition.r[1] = 2.0f;
        netDefinition.r[2] = r0;
        netDefinition.decision = static_cast<int16_t>(allowed);
        // Both modules are computed at their starting r, so module 2's cells are the forward-pass
        // state that decide starts from.
        ASSERT_EQ(computeModule(1), 0);
        ASSERT_EQ(computeModule(2), 0);
    }

    struct Outcome {
        int result;
        float r;
        Identification answer;
        std::vector<float> cells;  // module 2's S- and C-cells
    };
    // decide through `recompute` from the module's cells as the forward pass left them.
    static Outcome decideWith(int (*recompute)(int), const std::vector<float>& sCells,
                              const std::vector<float>& cCells) {
        // Both runs of a case start from the same copies of module 2's cells, so any difference in
        // the result comes from the recompute function alone.
        net.modules[2].sCells = sCells;
        net.modules[2].cCells = cCells;
        decideRecompute = recompute;
        // 55 is written first so that a run which stores no answer leaves it visible in
        // outcome.answer.
        identifications[0] = 55;
        Outcome outcome{0, -1.0f, 0, {}};
        outcome.result = decide(outcome.r);
        outcome.answer = identifications[0];
        outcome.cells = net.modules[2].sCells;
        outcome.cells.insert(outcome.cells.end(), net.modules[2].cCells.begin(),
                             net.modules[2].cCells.end());
        return outcome;
    }
    static void expectSame(const Outcome& full, const Outcome& kept) {
        EXPECT_EQ(kept.result, full.result);
        // r is compared through hexFloat and the cells through sameBits, so agreement must be
        // exact to the bit.
        EXPECT_EQ(hexFloat(kept.r), hexFloat(full.r));
        EXPECT_EQ(kept.answer, full.answer);
        EXPECT_TRUE(sameBits(full.cells.data(), kept.cells.data(), full.cells.size()));
    }
};

TEST_F(KeptSums, EveryPathGivesTheBitsOfTheFullRecomputation) {
    // These flags record which search paths the 6 x 4 x 3 = 72 cases took; the final check fails
    // if any path was never met.
    bool doubled = false, halved = false, severalLeft = false, noneLeft = false, found = false;
    for (unsigned seed = 0; seed < 6; ++seed) {
        for (const float r0 : {0.2f, 1.5f, 6.0f, 30.0f}) {
            for (const int allowed : {1, 3, 6}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << ", r0 " << r0 << ", D " << allowed);
                randomNet(seed, r0, allowed);
                const std::vector<float> sCells = net.modules[2].sCells;
                const std::vector<float> cCells = net.modules[2].cCells;
                const int first = countActiveOutputs().count;
                fullTried.clear();
                const Outcome full = decideWith(fullRecompute, sCells, cCells);
                const Outcome kept = decideWith(computeModule, sCells, cCells);
                expectSame(full, kept);
                EXPECT_EQ(netDefinition.r[2], r0);
                doubled = doubled || (first > 1 && !fullTried.empty());
                halved = halved || (!fullTried.empty() && fullTried.back() < r0);
                severalLeft = severalLeft || (!fullTried.empty() && full.answer == SEVERAL);
                noneLeft = noneLeft || (!fullTried.empty() && full.answer == NONE);
                // found marks a case where the first count was not one yet the search ended on a
                // single plane.
                found = found || (first != 1 && full.answer >= 0);
            }
        }
    }
    EXPECT_TRUE(doubled && halved && severalLeft && noneLeft && found)
        << doubled << halved << severalLeft << noneLeft << found;
}

// Escape in the first recomputation: nothing stored, r put back, and the cells as the full
// recomputation leaves them (the first S-plane new, the rest as they were).
TEST_F(KeptSums, CancelLeavesWhatTheFullRecomputationLeaves) {
    bool cancelled = false;
    for (unsigned seed = 0; seed < 6 && !cancelled; ++seed) {
        randomNet(seed, 1.5f, 3);
        // A net whose first count is already one would need no recomputation, so the queued Escape
        // could not cancel anything; such seeds are skipped.
        if (countActiveOutputs().count == 1) continue;
        const std::vector<float> sCells = net.modules[2].sCells;
        const std::vector<float> cCells = net.modules[2].cCells;
        // An Escape is queued before each run so that both are cancelled in their first
        // recomputation.
        pushTestKey(27);
        const Outcome full = decideWith(fullRecompute, sCells, cCells);
        pushTestKey(27);
        const Outcome kept = decideWith(computeModule, sCells, cCells);
        EXPECT_EQ(full.result, 0);
        EXPECT_EQ(kept.answer, 55) << "nothing stored";
        EXPECT_EQ(netDefinition.r[2], 1.5f);
        expectSame(full, kept);
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
}

// ---------------------------------------------------------------- patterns side by side
// recognisePatterns on 1 to 4 threads against the window's recognisePattern of each pattern in
// turn: the answers, the r and the output cells, bit for bit; the last pattern's cells.
TEST_F(KeptSums, PatternsSideBySideGiveTheWindowsAnswers) {
    randomNet(8, 1.5f, 6);
    std::vector<Pattern> patterns;
    std::mt19937 random(11);
    std::bernoulli_distribution set(0.45);
    // 23 patterns of side 10 with each cell set with probability 0.45, fixed by seed 11.
    for (int p = 0; p < 23; ++p) {
        std::vector<std::pair<int, int>> on;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (set(random)) on.push_back({x, y});
        patterns.push_back(makePattern(10, on));
    }
    setPatterns(inputSet, patterns, "IN.PTT");
    // With the input set selected, presentPattern loads the pattern named by currentPattern into
    // the net input.
    explorerState.netInput = INPUT_PTT;
    std::vector<Identification> answers;
    std::vector<float> rs, outputs, lastCells;
    // The reference runs each pattern through both modules and decide in turn, keeping its answer,
    // the r used and module 2's output cells.
    for (int p = 0; p < 23; ++p) {
        explorerState.currentPattern = static_cast<int16_t>(p);
        presentPattern();
        for (int m = 1; m <= 2; ++m)
            ASSERT_EQ(computeModule(m), 0);
        float r = 0.0f;
        ASSERT_EQ(decide(r), 1);
        answers.push_back(identifications[p]);
        rs.push_back(r);
        outputs.insert(outputs.end(), net.modules[2].cCells.begin(), net.modules[2].cCells.end());
    }
    for (int m = 1; m <= 2; ++m) {
        for (const auto* layer : {&net.modules[m].sCells, &net.modules[m].cCells})
            lastCells.insert(lastCells.end(), layer->begin(), layer->end());
    }
    // If every answer were equal, matching them would show little, so the answers must vary.
    EXPECT_NE(std::count(answers.begin(), answers.end(), answers[0]), 23) << "answers vary";
    // The thread count is saved here and restored after the loop.
    const int kept = workerThreads();
    for (int threads = 1; threads <= 4; ++threads) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        setWorkerThreads(threads);
        PatternCells last;
        last.shapeFor(net);
        const Cells lastInto = last.cells();
        RecognitionResults results;
        SideBySideOptions options;
        // recognisePatterns writes the last pattern's cells into the view of `last`, which is
        // compared with the cells left by the reference run of pattern 22.
        options.lastCellsInto = &lastInto;
        ASSERT_EQ(recognisePatterns(netDefinition, net, patterns, results, options), 0);
        EXPECT_EQ(results.completed, 23);
        EXPECT_EQ(results.answers, answers);
        EXPECT_TRUE(sameBits(rs.data(), results.rUsed.data(), rs.size()));
        ASSERT_EQ(results.outputs.size(), outputs.size());
        EXPECT_TRUE(sameBits(outputs.data(), results.outputs.data(), outputs.size()));
        std::vector<float> cellsNow;
        for (int m = 1; m <= 2; ++m) {
            const size_t s = net.modules[m].sCells.size(), c = net.modules[m].cCells.size();
            cellsNow.insert(cellsNow.end(), lastInto.s[m], lastInto.s[m] + s);
            cellsNow.insert(cellsNow.end(), lastInto.c[m], lastInto.c[m] + c);
        }
        EXPECT_TRUE(sameBits(lastCells.data(), cellsNow.data(), lastCells.size()));
    }
    setWorkerThreads(kept);
}

class Scoring : public testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        setPatterns(trainSet, {makePattern(4, {}), makePattern(4, {}), makePattern(4, {})},
                    "T.PTT");
    }
};

TEST_F(Scoring, ConsecutivePatternsShareACategory) {
    // The six patterns fall in categories 0, 0, 1, 1, 2, 2; the answers 0, 0, 1 and the final 2
    // match, the 2 at index 3 is wrong and SEVERAL is neither, giving 4 correct (400/6 percent)
    // and 1 incorrect (100/6 percent).
    const Identification answers[] = {0, 0, 1, 2, SEVERAL, 2};
    std::copy(std::begin(answers), std::end(answers), identifications);
    scoreRecognition(6);
    EXPECT_EQ(recognitionStats.correctCount, 4);
    EXPECT_EQ(recognitionStats.incorrectCount, 1);
    EXPECT_EQ(recognitionStats.lastCorrect, 400.0f / 6.0f);
    EXPECT_EQ(recognitionStats.lastIncorrect, 100.0f / 6.0f);
    const int16_t tally[] = {1, 1, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(recognitionStats.correctTally[i], tally[i]) << i;
    // A second scoring of the same answers adds to correctTally, so index 0 rises from 1 to 2.
    scoreRecognition(6);
    EXPECT_EQ(recognitionStats.correctTally[0], 2) << "the tally accumulates";
}

TEST_F(Scoring, RunsWithoutStatistics) {
    const struct {
        int n;
        Identification answer;
    } cases[] = {{7, 0}, {6, NONE}, {0, 0}};
    for (const auto& c : cases) {
        std::fill(std::begin(identifications), std::end(identifications), c.answer);
        recognitionStats.lastCorrect = 50.0f;
        recognitionStats.lastIncorrect = 50.0f;
        scoreRecognition(c.n);
        EXPECT_EQ(recognitionStats.lastCorrect, 0.0f) << c.n;
        EXPECT_EQ(recognitionStats.lastIncorrect, 0.0f) << c.n;
        EXPECT_EQ(recognitionStats.correctCount, 0) << c.n;
    }
}

}  // namespace
