// The fast kernels against the cell-by-cell reference, bit for bit, for every instruction set
// the processor has and every share of the rows among 1 to 3 threads, on a table of shapes with
// and without clipped windows; the worker pool; the forward pass with every thread count and a
// cancel inside a block of planes; and the S- and C-cell formulas on small worked cases.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "engine/compute.h"
#include "engine/kernels.h"
#include "engine/parallel.h"
#include "engine_support.h"
#include "support/test_keys.h"

namespace {

struct LayerCase {
    int sourcePlanes;  // K' for an S-layer, K for a C-layer
    int sourceSide;
    int mask;
    int side;
    int planes;  // S-planes computed together (S-layer cases)
};

// Unclipped, clipped at the edge, masks larger than the source, layers larger than the source,
// 1 x 1 planes, odd sides, the sizes of the large benchmark structure, and regions that the
// fast kernels cover with register blocks of every width, overlapping blocks, blocks of fewer
// planes than a register block, padded chunks of several rows, and output layers whose planes
// the C-cells' kernels take side by side.
const LayerCase CASES[] = {
    {1, 8, 3, 6, 1},    {3, 9, 3, 9, 5},    {2, 5, 7, 5, 2},   {4, 4, 5, 7, 3},
    {1, 1, 1, 1, 1},    {5, 3, 2, 1, 4},    {2, 6, 1, 11, 7},  {3, 17, 4, 16, 6},
    {2, 64, 7, 58, 9},  {6, 30, 5, 33, 8},  {1, 12, 12, 3, 2}, {7, 2, 3, 64, 3},
    {3, 23, 5, 19, 5},  {2, 41, 3, 39, 6},  {5, 13, 1, 13, 1}, {24, 54, 5, 50, 8},
    {40, 38, 7, 32, 3}, {10, 32, 32, 1, 4}, {1, 64, 1, 64, 4}, {2, 11, 4, 9, 8},
    {20, 9, 9, 1, 2},   {17, 5, 4, 3, 2},
};

std::vector<float> randomArray(size_t count, std::mt19937& random, float high) {
    std::vector<float> values(count);
    fillRandom(values, random, high, 0.3);
    return values;
}

size_t cells(int side) {
    return static_cast<size_t>(side) * side;
}

std::vector<VectorSet> availableSets() {
    std::vector<VectorSet> sets;
    for (const VectorSet set : {VectorSet::PORTABLE, VectorSet::AVX2, VectorSet::AVX512}) {
        if (vectorSetAvailable(set)) sets.push_back(set);
    }
    return sets;
}

// Calls rows(y0, y1) for the shares of `side` rows that `parts` threads would take, in an order
// other than the natural one, so that no share relies on another having been done.
template <typename Rows>
void inShares(int side, int parts, Rows rows) {
    for (int part = parts - 1; part >= 0; --part) {
        const PartRange range = partOf(side, part, parts);
        rows(range.first, range.end);
    }
}

class Kernels : public testing::Test {
protected:
    void TearDown() override { useVectorSet(VectorSet::AVX512) || useVectorSet(VectorSet::AVX2); }
};

TEST_F(Kernels, SLayerFastMatchesReferenceBitForBit) {
    std::mt19937 random(20240611);
    for (const LayerCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << "K'=" << c.sourcePlanes << " s'=" << c.sourceSide
                                        << " M=" << c.mask << " s=" << c.side);
        const SLayerGeometry geometry{c.sourcePlanes, c.sourceSide, c.mask, c.side};
        const auto source = randomArray(c.sourcePlanes * cells(c.sourceSide), random, 1.5f);
        const auto masks = randomArray(c.planes * c.sourcePlanes * cells(c.mask), random, 3.0f);
        const float g = reciprocalOf(int64_t{c.mask} * c.mask * c.sourcePlanes);
        const float r = 1.7f;
        std::vector<float> b(static_cast<size_t>(c.planes));
        for (size_t k = 0; k < b.size(); ++k)
            b[k] = std::array{0.0f, 0.37f, 4.5f}[k % 3];
        std::vector<float> expectedV(cells(c.side)), expected(c.planes * cells(c.side));
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                expectedV[y * c.side + x] = sInhibitionCell(geometry, source.data(), g, y, x);
                for (int k = 0; k < c.planes; ++k) {
                    expected[k * cells(c.side) + y * c.side + x] = sCellReference(
                        geometry, source.data(), masks.data() + k * c.sourcePlanes * cells(c.mask),
                        g, b[k], r, y, x);
                }
            }
        }
        for (const VectorSet set : availableSets()) {
            ASSERT_TRUE(useVectorSet(set));
            for (int parts = 1; parts <= 3; ++parts) {
                SCOPED_TRACE(testing::Message() << vectorSetName(set) << ", " << parts << " parts");
                std::vector<float> v(cells(c.side), -1.0f), fast(expected.size(), -1.0f);
                std::vector<float> kept(expected.size(), -1.0f), fromKept(expected.size(), -1.0f);
                inShares(c.side, parts, [&](int y0, int y1) {
                    sInhibitionRows(geometry, source.data(), g, y0, y1, v.data());
                });
                inShares(c.side, parts, [&](int y0, int y1) {
                    sPlanesRows(geometry, source.data(), masks.data(), b.data(), c.planes, r,
                                v.data(), y0, y1, fast.data(), kept.data());
                });
                // The output again from the kept sums, as the decision's search computes it.
                inShares(c.side, parts, [&](int y0, int y1) {
                    sOutputRows(c.side, kept.data(), b.data(), c.planes, r, v.data(), y0, y1,
                                fromKept.data());
                });
                EXPECT_TRUE(sameBits(expectedV.data(), v.data(), v.size())) << "v";
                EXPECT_TRUE(sameBits(expected.data(), fast.data(), fast.size())) << "S-cells";
                EXPECT_TRUE(sameBits(expected.data(), fromKept.data(), fast.size())) << "kept";
            }
        }
    }
}

TEST_F(Kernels, CLayerFastMatchesReferenceBitForBit) {
    std::mt19937 random(77);
    for (const LayerCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << "K=" << c.sourcePlanes << " sS=" << c.sourceSide
                                        << " MC=" << c.mask << " s=" << c.side);
        const CLayerGeometry geometry{c.sourcePlanes, c.sourceSide, c.mask, c.side};
        const auto sCells = randomArray(c.sourcePlanes * cells(c.sourceSide), random, 6.0f);
        const float d = reciprocalOf(int64_t{c.mask} * c.mask * c.sourcePlanes);
        const float alpha = 0.01f;
        std::vector<float> expectedV(cells(c.side)), expected(c.sourcePlanes * cells(c.side));
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                expectedV[y * c.side + x] = cInhibitionCell(geometry, sCells.data(), d, y, x);
                for (int k = 0; k < c.sourcePlanes; ++k) {
                    expected[k * cells(c.side) + y * c.side + x] =
                        cCellReference(geometry, sCells.data(), k, d, d, alpha, y, x);
                }
            }
        }
        for (const VectorSet set : availableSets()) {
            ASSERT_TRUE(useVectorSet(set));
            for (int parts = 1; parts <= 3; ++parts) {
                SCOPED_TRACE(testing::Message() << vectorSetName(set) << ", " << parts << " parts");
                std::vector<float> v(cells(c.side), -1.0f), fast(expected.size(), -1.0f);
                inShares(c.side, parts, [&](int y0, int y1) {
                    cInhibitionRows(geometry, sCells.data(), d, y0, y1, v.data());
                });
                inShares(c.side, parts, [&](int y0, int y1) {
                    cPlanesRows(geometry, sCells.data(), c.sourcePlanes, d, alpha, v.data(), y0, y1,
                                fast.data());
                });
                EXPECT_TRUE(sameBits(expectedV.data(), v.data(), v.size())) << "v";
                EXPECT_TRUE(sameBits(expected.data(), fast.data(), fast.size())) << "C-cells";
            }
        }
    }
}

// Every chunk of a job runs once, whatever the number of threads, and the shares of the rows
// cover them in order without overlap.
TEST(Parallel, EveryChunkRunsOnceAndSharesCoverTheRows) {
    const int kept = workerThreads();
    for (int threads = 1; threads <= 3; ++threads) {
        setWorkerThreads(threads);
        for (const int chunks : {0, 1, 5, 64}) {
            std::vector<std::atomic<int>> runs(64);
            auto job = [&](int chunk) { runs[static_cast<size_t>(chunk)].fetch_add(1); };
            for (int repeat = 0; repeat < 20; ++repeat)
                runChunks(chunks, job);
            for (int chunk = 0; chunk < 64; ++chunk) {
                EXPECT_EQ(runs[static_cast<size_t>(chunk)].load(), chunk < chunks ? 20 : 0)
                    << threads << " threads, chunk " << chunk << " of " << chunks;
            }
        }
    }
    setWorkerThreads(kept);
    for (const int count : {0, 1, 5, 58}) {
        for (int parts = 1; parts <= 3; ++parts) {
            int next = 0;
            for (int part = 0; part < parts; ++part) {
                const PartRange range = partOf(count, part, parts);
                EXPECT_EQ(range.first, next);
                EXPECT_GE(range.end - range.first, count / parts);
                next = range.end;
            }
            EXPECT_EQ(next, count);
        }
    }
}

TEST(KernelFormulas, WindowExtentClipsAtTheSourceEdge) {
    EXPECT_EQ(windowExtent(0, 3, 8), 3);
    EXPECT_EQ(windowExtent(5, 3, 8), 3);
    EXPECT_EQ(windowExtent(6, 3, 8), 2);
    EXPECT_EQ(windowExtent(8, 3, 8), 0);
    EXPECT_EQ(windowExtent(9, 3, 8), -1);
}

// g, d and d' are the correctly rounded floats of the exact quotients.
TEST(KernelFormulas, ReciprocalsAreCorrectlyRounded) {
    for (const int64_t n : {9LL, 18LL, 49LL * 40, 2500LL * 200, 3LL, 7LL}) {
        const float expected = static_cast<float>(1.0L / static_cast<long double>(n));
        EXPECT_EQ(reciprocalOf(n), expected) << n;
    }
}

class ForwardPass : public testing::Test {
protected:
    void SetUp() override { resetEngineState(); }
};

// One S-plane of side 2 over a 3 x 3 input with a 2 x 2 mask, worked through by hand: g = 1/4,
// e = sum of a * u, v = sqrt of sum of g * u * u, h in double, uS = r * h.
TEST_F(ForwardPass, SCellsFollowTheFormula) {
    buildNet({{1, 3, 1}, {1, 2, 2}, {1, 1, 2}, {1, 1, 1}, {1, 1, 1}});
    const float input[9] = {1, 0, 1, 1, 1, 0, 0, 1, 1};
    std::copy(input, input + 9, net.input.begin());
    const float mask[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    std::copy(mask, mask + 4, excitatoryMask(1, 0, 0));
    inhibitoryWeight(1, 0) = 2.0f;
    netDefinition.r[1] = 3.0f;
    ASSERT_EQ(computeSLayer(1), 0);
    const float g = 0.25f;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            float e = 0.0f, w = 0.0f;
            for (int i = 0; i < 4; ++i) {
                const float u = input[(y + i / 2) * 3 + x + i % 2];
                e = e + mask[i] * u;
                w = w + g * u * u;
            }
            const double v = std::sqrt(w);
            const float h = static_cast<float>((1.0 + e) / (1.0 + 3.0 / 4.0 * 2.0 * v) - 1.0);
            const float expected = h > 0 ? 3.0f * h : 0.0f;
            EXPECT_EQ(sPlane(1, 0)[y * 2 + x], expected) << y << "," << x;
        }
    }
}

// Two S-planes of side 2 under C-masks of side 2 (d = d' = 1/8), worked through by hand. C-plane
// 0 at (0, 0) reads the whole window: e = 10/8, v = (10 + 4)/8 / 2, t = 2.25 / 1.875 - 1 = 1/5.
// Its right and bottom cells read clipped windows of two cells: t = 1.75 / 1.625 - 1 = 1/13 and
// 1.875 / 1.6875 - 1 = 1/9. Where the own plane is not above the mean of both, the cell is 0.
TEST_F(ForwardPass, CCellsCompareTheirPlaneWithTheMeanOfAll) {
    buildNet({{1, 2, 1}, {2, 2, 1}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}});
    const float own[4] = {1, 2, 3, 4};
    const float other[4] = {0, 0, 0, 4};
    std::copy(own, own + 4, sPlane(1, 0));
    std::copy(other, other + 4, sPlane(1, 1));
    ASSERT_EQ(computeCLayer(1), 0);
    const auto saturated = [](float t) { return t / (0.01f + t); };
    const float expected[2][4] = {
        {saturated(1.0f / 5.0f), saturated(1.0f / 13.0f), saturated(1.0f / 9.0f), 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(cPlane(1, k)[i], expected[k][i]) << "plane " << k << " cell " << i;
    }
}

// With every inhibitory weight 0 (a fresh net), uS = r * e wherever e is positive; an empty
// input gives all S-cells 0; an all-zero S-window gives C-cells 0.
TEST_F(ForwardPass, FreshWeightsAndEmptyInput) {
    buildNet({{1, 8, 1}, {6, 6, 3}, {6, 4, 3}, {3, 2, 3}, {3, 1, 2}});
    std::mt19937 random(5);
    fillRandom(net.input, random, 1.0f, 0.5);
    for (float& u : net.input)
        u = u > 0 ? 1.0f : 0.0f;
    fillRandom(net.modules[1].excitatory, random, 1.0f);
    ASSERT_EQ(computeModule(1), 0);
    for (int k = 0; k < 6; ++k) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                float e = 0.0f;
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx)
                        e = e +
                            excitatoryMask(1, k, 0)[dy * 3 + dx] * net.input[(y + dy) * 8 + x + dx];
                const float h = static_cast<float>((1.0 + e) / 1.0 - 1.0);
                EXPECT_EQ(sPlane(1, k)[y * 6 + x], h > 0 ? netDefinition.r[1] * h : 0.0f);
            }
        }
    }
    std::fill(net.input.begin(), net.input.end(), 0.0f);
    ASSERT_EQ(computeModule(1), 0);
    for (float u : net.modules[1].sCells)
        EXPECT_EQ(u, 0.0f);
    for (float u : net.modules[1].cCells)
        EXPECT_EQ(u, 0.0f);
}

// A structure with clipped windows, odd sides and more planes than a block of the threads:
// every instruction set and every thread count gives the same bits.
TEST_F(ForwardPass, SameBitsWithEveryThreadCountAndInstructionSet) {
    buildNet({{1, 21, 1}, {18, 19, 4}, {18, 17, 3}, {9, 15, 3}, {9, 13, 5}});
    std::mt19937 random(8);
    fillRandom(net.input, random, 1.0f, 0.4);
    for (int m = 1; m <= 2; ++m) {
        fillRandom(net.modules[m].excitatory, random, 1.0f);
        fillRandom(net.modules[m].inhibitory, random, 2.0f);
    }
    const int kept = workerThreads();
    const int64_t keptTerms = parallelLayerTerms;
    parallelLayerTerms = 0;  // share every layer among the threads, however small
    std::vector<float> first;
    for (const VectorSet set : availableSets()) {
        ASSERT_TRUE(useVectorSet(set));
        for (int threads = 1; threads <= 3; ++threads) {
            SCOPED_TRACE(testing::Message() << vectorSetName(set) << ", " << threads << " threads");
            setWorkerThreads(threads);
            for (int m = 1; m <= 2; ++m) {
                std::fill(net.modules[m].sCells.begin(), net.modules[m].sCells.end(), -1.0f);
                std::fill(net.modules[m].cCells.begin(), net.modules[m].cCells.end(), -1.0f);
                ASSERT_EQ(computeModule(m), 0);
            }
            std::vector<float> cellsNow;
            for (int m = 1; m <= 2; ++m) {
                for (const auto* layer : {&net.modules[m].sCells, &net.modules[m].cCells})
                    cellsNow.insert(cellsNow.end(), layer->begin(), layer->end());
            }
            if (first.empty()) first = cellsNow;
            EXPECT_TRUE(sameBits(first.data(), cellsNow.data(), first.size()));
        }
    }
    setWorkerThreads(kept);
    parallelLayerTerms = keptTerms;
    useVectorSet(VectorSet::AVX512) || useVectorSet(VectorSet::AVX2);
}

// Escape seen after the first plane of a layer: that plane is new and the computation stops;
// every later plane keeps its old values, though the threads computed the planes together.
TEST_F(ForwardPass, EscapeStopsTheLayerAfterTheCurrentPlane) {
    buildNet({{1, 12, 1}, {40, 10, 3}, {40, 8, 3}, {2, 6, 3}, {2, 1, 6}});
    std::mt19937 random(9);
    fillRandom(net.input, random, 1.0f, 0.3);
    fillRandom(net.modules[1].excitatory, random, 1.0f);
    ASSERT_EQ(computeModule(1), 0);
    const std::vector<float> sCells = net.modules[1].sCells;
    const std::vector<float> cCells = net.modules[1].cCells;
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<float>& cells = layer == 0 ? net.modules[1].sCells : net.modules[1].cCells;
        const std::vector<float>& computed = layer == 0 ? sCells : cCells;
        const size_t plane = cells.size() / 40;
        std::fill(cells.begin(), cells.end(), -3.0f);
        pushTestKey(27);
        EXPECT_EQ(layer == 0 ? computeSLayer(1) : computeCLayer(1), 1);
        EXPECT_TRUE(waitingTestKeys().empty());
        EXPECT_TRUE(sameBits(computed.data(), cells.data(), plane)) << "layer " << layer;
        for (size_t i = plane; i < cells.size(); ++i)
            ASSERT_EQ(cells[i], -3.0f) << "layer " << layer << " cell " << i;
        net.modules[1].sCells = sCells;  // the C-layer reads the whole S-layer
    }
}

}  // namespace
