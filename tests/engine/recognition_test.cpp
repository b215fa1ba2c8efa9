// The decision on the output layer and its search over r, and the scoring of a run.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/compute.h"
#include "engine_support.h"

namespace {

// A stand-in for the recomputation: records each r tried and activates the output planes the
// case's rule gives for it.
std::vector<float> triedR;
std::function<std::vector<int>(float)> outputsFor;
int cancelAtCall = -1;

void setOutputs(const std::vector<int>& active) {
    const int m = explorerState.currentModule;
    for (int p = 0; p < net.modules[m].planes; ++p)
        cPlane(m, p)[0] = 0.0f;
    for (int p : active)
        cPlane(m, p)[0] = 0.5f;
}

int fakeRecompute(int m) {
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
        EXPECT_EQ(decide(rUsed), 1);
        EXPECT_EQ(netDefinition.r[2], r0) << "r is put back";
        return rUsed;
    }
};

TEST_F(Decide, WithoutAdjustmentsTheFirstCountStands) {
    const auto never = [](float) -> std::vector<int> { return {}; };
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
    EXPECT_EQ(run(2.0f, 3, {0, 1}, rule), 16.0f);
    EXPECT_EQ(triedR, (std::vector<float>{4.0f, 8.0f, 16.0f}));
    EXPECT_EQ(identifications[4], 1);
    // Still two after three doublings: several.
    triedR.clear();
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
    cancelAtCall = 1;
    float rUsed = -1.0f;
    EXPECT_EQ(decide(rUsed), 0);
    EXPECT_EQ(netDefinition.r[2], 2.0f);
    EXPECT_EQ(identifications[4], 1);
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
