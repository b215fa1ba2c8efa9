// Learning: the division of S-planes among train patterns, seed selection with its tie rule,
// reinforcement, and cancellation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/learning.h"
#include "engine/random.h"
#include "engine_support.h"
#include "support/test_keys.h"

namespace {

TEST(CategoryMap, PlanesAreSharedOutInOrder) {
    const struct {
        int planes, patterns;
        std::vector<int16_t> map;
    } cases[] = {
        {7, 3, {0, 0, 0, 1, 1, 2, 2}},
        {6, 3, {0, 0, 1, 1, 2, 2}},
        {2, 3, {0, 1}},
        {3, 1, {0, 0, 0}},
        {5, 5, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildCategoryMap(c.planes, c.patterns), c.map) << c.planes << "/" << c.patterns;
    }
}

// The default structure with three train patterns; module 1 learns from the cells set here.
class Learning : public testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        buildNet({{1, 8, 1}, {6, 6, 3}, {6, 4, 3}, {3, 2, 3}, {3, 1, 2}});
        netDefinition.q[1] = 99.0f;
        seedRandom(7);
        initialiseNet();
        setPatterns(trainSet, {makePattern(8, {}), makePattern(8, {}), makePattern(8, {})},
                    "T.PTT");
        explorerState.currentPattern = 1;  // planes 2 and 3 belong to pattern 1
        before = net.modules[1].excitatory;
    }
    void TearDown() override { waitingTestKeys().clear(); }
    float& sCell(int k, int y, int x) { return sPlane(1, k)[y * 6 + x]; }
    float weightChange(int k, int i) {
        return excitatoryMask(1, k, 0)[i] - before[static_cast<size_t>(k) * 9 + i];
    }
    std::vector<float> before;
};

// q = 99, M = 3, K' = 1: g = 1/9, and every active input cell in the seed's window adds
// exactly 11 to its weight; b grows by q * v of the window.
TEST_F(Learning, ReinforcementAddsElevenPerActiveCell) {
    net.input[2 * 8 + 3] = 1.0f;  // window of a seed at (2, 3): its top-left weight
    net.input[4 * 8 + 5] = 1.0f;  // its bottom-right weight
    net.input[0] = 1.0f;          // outside the window
    sCell(2, 2, 3) = 0.8f;
    ASSERT_EQ(learnModule(1), 0);
    for (int i = 0; i < 9; ++i) {
        const float expected = (i == 0 || i == 8) ? 11.0f : 0.0f;
        EXPECT_EQ(excitatoryMask(1, 2, 0)[i], before[2 * 9 + i] + expected) << i;
    }
    const float v = std::sqrt(1.0f / 9.0f * 1.0f * 1.0f + 1.0f / 9.0f * 1.0f * 1.0f);
    EXPECT_EQ(inhibitoryWeight(1, 2), 99.0f * v);
    for (int k : {0, 1, 3, 4, 5}) {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(weightChange(k, i), 0.0f) << k;
        EXPECT_EQ(inhibitoryWeight(1, k), 0.0f);
    }
}

// Equal values met later never replace a winner or a seed: plane 3's seed stays at (1, 1), met
// before its equal cell at (4, 4); in the S-column at (0, 4) plane 2's cell is met before plane
// 3's equal one, so plane 2 wins there; pattern 0's larger cell takes no part.
TEST_F(Learning, FirstOfEqualValuesWins) {
    std::fill(net.input.begin(), net.input.end(), 1.0f);
    net.input[1 * 8 + 1] = 0.0f;  // top-left of the window at (1, 1)
    sCell(3, 1, 1) = 0.5f;
    sCell(3, 4, 4) = 0.5f;
    sCell(2, 0, 4) = 0.25f;
    sCell(3, 0, 5) = 0.25f;
    sCell(0, 0, 0) = 9.0f;
    ASSERT_EQ(learnModule(1), 0);
    EXPECT_EQ(weightChange(3, 0), 0.0f);
    EXPECT_EQ(weightChange(3, 1), 11.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(weightChange(2, i), 11.0f) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(weightChange(0, i), 0.0f) << i;
}

TEST_F(Learning, NothingIsLearnedWithoutAWinner) {
    sCell(0, 3, 3) = 2.0f;  // pattern 0 only
    net.input[0] = 1.0f;
    ASSERT_EQ(learnModule(1), 0);
    EXPECT_EQ(net.modules[1].excitatory, before);
    // An S-column larger than the plane gives no S-column position at all.
    sCell(2, 0, 0) = 1.0f;
    netDefinition.sColumn[1] = 7;
    ASSERT_EQ(learnModule(1), 0);
    EXPECT_EQ(net.modules[1].excitatory, before);
}

TEST_F(Learning, EscapeCancelsWithNoWeightChanged) {
    net.input[9] = 1.0f;
    sCell(2, 0, 0) = 1.0f;
    pushTestKey('a');
    pushTestKey(27);
    EXPECT_EQ(learnModule(1), 1);
    EXPECT_EQ(net.modules[1].excitatory, before);
    EXPECT_TRUE(waitingTestKeys().empty());
}

}  // namespace
