// The definition's reset and default values, the memory figure, allocation results, the random
// generator and the initial weights.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/random.h"
#include "engine_support.h"

namespace {

// The default structure is checked row by row against five rows of plane count, plane side and
// mask side, and each squared field must equal the square of its side, so the stored squares stay
// in step with the sides.
TEST(NetDefinition, DefaultStructureAndItsMemory) {
    resetNetDefinition();
    netDefinition.alpha = 0.01f;
    netDefinition.decision = 2;
    setDefaultStructure();
    const NetDefinition& d = netDefinition;
    EXPECT_EQ(d.numModules, 2);
    const int expected[5][3] = {{1, 8, 1}, {6, 6, 3}, {6, 4, 3}, {3, 2, 3}, {3, 1, 2}};
    for (int layer = 0; layer < 5; ++layer) {
        EXPECT_EQ(d.planeNumber[layer], expected[layer][0]) << layer;
        EXPECT_EQ(d.planeSize[layer], expected[layer][1]) << layer;
        EXPECT_EQ(d.maskSize[layer], expected[layer][2]) << layer;
        EXPECT_EQ(d.planeSizeSquared[layer], expected[layer][1] * expected[layer][1]);
        EXPECT_EQ(d.maskSizeSquared[layer], expected[layer][2] * expected[layer][2]);
    }
    EXPECT_EQ(d.sColumn[1], 2);
    EXPECT_EQ(d.sColumn[3], 2);
    EXPECT_EQ(d.r[1], 6.0f);
    EXPECT_EQ(d.r[2], 2.0f);
    EXPECT_EQ(d.q[1], 99.0f);
    EXPECT_EQ(d.q[2], 9999.0f);
    // The memory figure and the range check are read for this same default structure, after which
    // the storage sizes show how the allocation follows the layer table.
    EXPECT_EQ(netMemoryBytes(), 2672);
    EXPECT_TRUE(netDefinitionInRange(d));
    // Storage follows the structure: 6 S-planes of 36 cells, 6 masks of 9, 3 x 6 masks of 9.
    EXPECT_EQ(net.modules[1].sCells.size(), 6u * 36);
    EXPECT_EQ(net.modules[1].excitatory.size(), 6u * 9);
    // Module 2's S-layer has 3 planes, each with a 3 x 3 mask from each of module 1's 6 C-planes,
    // giving 3 x 6 x 9 = 162 weights; its C-layer has 3 planes of side 1, so 3 cells.
    EXPECT_EQ(net.modules[2].excitatory.size(), 3u * 6 * 9);
    EXPECT_EQ(net.modules[2].cCells.size(), 3u);
}

// The largest structure within the ranges still reports its bytes in 32 bits.
TEST(NetDefinition, MemoryFigureOfTheLargestStructure) {
    resetNetDefinition();
    // Five modules with 200 planes of side 64 and masks of side 50 on every layer after the single
    // input plane give a figure above 1.6e9, which must still match the 64-bit computation when
    // reported through netMemoryBytes.
    netDefinition.numModules = 5;
    for (int layer = 0; layer <= 10; ++layer) {
        netDefinition.planeNumber[layer] = layer == 0 ? 1 : 200;
        netDefinition.planeSize[layer] = 64;
        netDefinition.maskSize[layer] = 50;
    }
    const int64_t bytes = netMemoryBytes64(netDefinition);
    EXPECT_GT(bytes, 1'600'000'000LL);
    EXPECT_EQ(netMemoryBytes(), bytes);
}

TEST(NetDefinition, AllocationRefusesImpossibleBlocks) {
    resetNetDefinition();
    netDefinition.numModules = 2;
    netDefinition.planeSize[0] = 0;
    // Each impossible block gives its own nonzero result: a zero input side and a negative plane
    // count are told apart.
    EXPECT_EQ(allocateNet(), 9);
    netDefinition.planeSize[0] = 4;
    netDefinition.planeNumber[4] = -3;
    EXPECT_EQ(allocateNet(), 2);
    // freeNet with the shape captured from the net empties its vectors.
    freeNet(captureNetShape());
    EXPECT_TRUE(net.input.empty());
    EXPECT_TRUE(net.modules[1].sCells.empty());
}

TEST(NetDefinition, RangeCheck) {
    resetNetDefinition();
    netDefinition.numModules = 2;
    EXPECT_TRUE(netDefinitionInRange(netDefinition));
    struct Change {
        const char* what;
        void (*apply)(NetDefinition&);
    };
    // Each change is applied to a fresh copy of a definition that passes, so exactly one rule is
    // broken per case; where one field depends on another (planes of layers 1 and 2, side and its
    // square) both are set together so only the named limit fails.
    const Change changes[] = {
        {"one module", [](NetDefinition& d) { d.numModules = 1; }},
        {"two input planes", [](NetDefinition& d) { d.planeNumber[0] = 2; }},
        {"201 planes", [](NetDefinition& d) { d.planeNumber[1] = d.planeNumber[2] = 201; }},
        {"S and C differ", [](NetDefinition& d) { d.planeNumber[3] = 2; }},
        {"side 65", [](NetDefinition& d) { d.planeSize[2] = 65, d.planeSizeSquared[2] = 4225; }},
        {"mask 0", [](NetDefinition& d) { d.maskSize[1] = 0, d.maskSizeSquared[1] = 0; }},
        {"square wrong", [](NetDefinition& d) { d.planeSizeSquared[1] = 2; }},
        {"S-column 0", [](NetDefinition& d) { d.sColumn[3] = 0; }},
    };
    for (const Change& change : changes) {
        NetDefinition d = netDefinition;
        change.apply(d);
        EXPECT_FALSE(netDefinitionInRange(d)) << change.what;
    }
}

// The generator computed independently: state * 22695477 + 1 modulo 2^32, bits 16 to 30.
TEST(RandomGenerator, FirstDrawsFollowTheFormula) {
    for (const uint64_t seed : {1ULL, 12345ULL}) {
        seedRandom(static_cast<uint32_t>(seed));
        uint64_t state = seed;
        for (int i = 0; i < 20; ++i) {
            // The state is kept in 64 bits and reduced modulo 2^32, so the multiply never
            // overflows.
            state = (state * 22695477ULL + 1ULL) % 4294967296ULL;
            EXPECT_EQ(nextRandom(), static_cast<int>((state / 65536) % 32768)) << seed << " " << i;
        }
    }
    seedRandom(1);
    EXPECT_EQ(nextRandom(), 346);  // 22695478 = 0x015A4E36: bits 16..30 are 0x15A
    seedRandom(1);
    // randomUnit divides the 15-bit draw by 32768, so it lies in [0, 1) and is an exact multiple
    // of 1/32768.
    EXPECT_EQ(randomUnit(), 346.0f / 32768.0f);
}

TEST(RandomGenerator, InitialiseNetZeroesCellsAndDrawsWeightsInOrder) {
    resetEngineState();
    buildNet({{1, 8, 1}, {6, 6, 3}, {6, 4, 3}, {3, 2, 3}, {3, 1, 2}});
    std::fill(net.input.begin(), net.input.end(), 1.0f);
    std::fill(net.modules[2].cCells.begin(), net.modules[2].cCells.end(), 1.0f);
    net.modules[1].inhibitory[3] = 5.0f;
    seedRandom(12345);
    // The values set just before this call show that initialisation overwrites whatever the cells
    // and inhibitory weights held.
    initialiseNet();
    for (float u : net.input)
        EXPECT_EQ(u, 0.0f);
    for (int m = 1; m <= 2; ++m) {
        for (float u : net.modules[m].sCells)
            EXPECT_EQ(u, 0.0f);
        for (float u : net.modules[m].cCells)
            EXPECT_EQ(u, 0.0f);
        for (float b : net.modules[m].inhibitory)
            EXPECT_EQ(b, 0.0f);
        for (float a : net.modules[m].excitatory) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 1.0f);
            EXPECT_EQ(a * 32768.0f, std::floor(a * 32768.0f));
        }
    }
    // Module 1's weights in S-plane, input plane, element order, then module 2's.
    seedRandom(12345);
    // Reseeding with the same seed replays the sequence, so each weight can be matched to its
    // draw.
    EXPECT_EQ(excitatoryMask(1, 0, 0)[0], randomUnit());
    EXPECT_EQ(excitatoryMask(1, 0, 0)[1], randomUnit());
    // Module 1 has 6 S-planes of one input plane with 9 elements each, 54 draws, so the 55th draw
    // is module 2's first weight.
    for (int i = 2; i < 6 * 9; ++i)
        randomUnit();
    EXPECT_EQ(excitatoryMask(2, 0, 0)[0], randomUnit());
}

}  // namespace
