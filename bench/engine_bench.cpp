// Engine benchmarks on a large structure: a 64 x 64 input and three modules of 24, 32 and 40
// planes with masks of 5 to 7. Each reports cells computed per second and single-precision
// operations per second (every product, sum, quotient and root of the formulas counts as one;
// the h and t of each cell, evaluated in double, count as the six operations of their formula).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/workmode.h"
#include "engine/compute.h"
#include "engine/kernels.h"
#include "engine/learning.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/runs.h"
#include "files/patterns.h"

namespace {

struct Layer {
    int planes, side, mask;
};
// U0, then the S- and C-layer of each module. No window is clipped.
const Layer LARGE[] = {{1, 64, 1},  {24, 58, 7}, {24, 54, 5}, {32, 48, 7},
                       {32, 44, 5}, {40, 38, 7}, {40, 1, 38}};
constexpr int MODULES = 3;
constexpr int PATTERNS = 40;

void setLayer(int layer, const Layer& shape) {
    netDefinition.planeNumber[layer] = static_cast<int16_t>(shape.planes);
    netDefinition.planeSize[layer] = static_cast<int16_t>(shape.side);
    netDefinition.planeSizeSquared[layer] = static_cast<int16_t>(shape.side * shape.side);
    netDefinition.maskSize[layer] = static_cast<int16_t>(shape.mask);
    netDefinition.maskSizeSquared[layer] = static_cast<int16_t>(shape.mask * shape.mask);
}

// Random 64 x 64 patterns with about a third of their cells set.
void makePatterns() {
    std::mt19937 random(1994);
    std::bernoulli_distribution set(0.33);
    trainSet.count = PATTERNS;
    for (int i = 0; i < PATTERNS; ++i) {
        Pattern& pattern = trainSet.patterns[i];
        pattern.width = pattern.height = 64;
        pattern.bits.assign(static_cast<size_t>(patternBytes(64, 64)), 0);
        for (int bit = 0; bit < 64 * 64; ++bit) {
            if (set(random)) pattern.bits[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    }
    trainSet.fileName.clear();  // nothing is drawn
}

// Builds the large net once, with random weights and the first pattern propagated.
void buildLargeNet() {
    static bool built = false;
    if (built) return;
    built = true;
    resetExplorerState();
    resetNetDefinition();
    netDefinition.numModules = MODULES;
    netDefinition.alpha = 0.01f;
    netDefinition.decision = 2;
    for (int layer = 0; layer <= 2 * MODULES; ++layer)
        setLayer(layer, LARGE[layer]);
    for (int m = 1; m <= MODULES; ++m)
        netDefinition.sColumn[2 * m - 1] = 2;
    if (allocateNet() != 0) std::abort();
    seedRandom(12345);
    initialiseNet();
    makePatterns();
    explorerState.netInput = TRAIN_PTT;
    explorerState.currentPattern = 0;
    explorerState.displayType = GRAPHIC;
    presentPattern();
    for (int m = 1; m <= MODULES; ++m)
        computeModule(m);
}

double squared(double side) {
    return side * side;
}

// Operations of one S-layer of module m: the shared inhibition (3 per term and a root per
// position), the excitation (2 per term) and the output (7 per cell).
double sLayerOperations(int m) {
    const Layer& source = LARGE[2 * m - 2];
    const Layer& s = LARGE[2 * m - 1];
    const double positions = squared(s.side);
    const double terms = source.planes * squared(s.mask);
    return positions * (3 * terms + 1) + s.planes * positions * (2 * terms + 7);
}

double cLayerOperations(int m) {
    const Layer& s = LARGE[2 * m - 1];
    const Layer& c = LARGE[2 * m];
    const double positions = squared(c.side);
    const double window = squared(c.mask);
    return positions * (2 * s.planes * window + 1) + c.planes * positions * (2 * window + 6);
}

void reportRates(benchmark::State& state, double cells, double operations) {
    using benchmark::Counter;
    state.counters["cells/s"] = Counter(cells, Counter::kIsIterationInvariantRate);
    state.counters["FLOP/s"] = Counter(operations, Counter::kIsIterationInvariantRate);
}

void BM_SLayer(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(computeSLayer(m));
    const Layer& s = LARGE[2 * m - 1];
    reportRates(state, s.planes * squared(s.side), sLayerOperations(m));
}
BENCHMARK(BM_SLayer)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same layer one cell at a time through the reference kernel, for comparison.
void BM_SLayerReference(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    const ModuleStorage& module = net.modules[m];
    const SLayerGeometry geometry{module.inputPlanes, cSideOf(m - 1), module.maskSide,
                                  module.sSide};
    const float g =
        reciprocalOf(int64_t{geometry.maskSide} * geometry.maskSide * geometry.inputPlanes);
    for (auto _ : state) {
        for (int k = 0; k < module.planes; ++k) {
            float* out = sPlane(m, k);
            for (int y = 0; y < geometry.side; ++y) {
                for (int x = 0; x < geometry.side; ++x) {
                    out[y * geometry.side + x] =
                        sCellReference(geometry, cPlane(m - 1, 0), excitatoryMask(m, k, 0), g,
                                       inhibitoryWeight(m, k), netDefinition.r[m], y, x);
                }
            }
        }
        benchmark::ClobberMemory();
    }
    const Layer& s = LARGE[2 * m - 1];
    reportRates(state, s.planes * squared(s.side), sLayerOperations(m));
}
BENCHMARK(BM_SLayerReference)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CLayer(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(computeCLayer(m));
    const Layer& c = LARGE[2 * m];
    reportRates(state, c.planes * squared(c.side), cLayerOperations(m));
}
BENCHMARK(BM_CLayer)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// One learning step of each module (the forward pass is not part of it); the weights are put
// back after every step so that each iteration learns the same.
void BM_Learning(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    const std::vector<float> excitatory = net.modules[m].excitatory;
    const std::vector<float> inhibitory = net.modules[m].inhibitory;
    for (auto _ : state) {
        benchmark::DoNotOptimize(learnModule(m));
        state.PauseTiming();
        net.modules[m].excitatory = excitatory;
        net.modules[m].inhibitory = inhibitory;
        state.ResumeTiming();
    }
    const Layer& s = LARGE[2 * m - 1];
    const double column = netDefinition.sColumn[2 * m - 1];
    const double positions = squared(s.side - column + 1);
    const double planesOfPattern = static_cast<double>(s.planes) / PATTERNS;
    // Seed search: one comparison per cell of each S-column; reinforcement: 3 per weight.
    const double operations = positions * planesOfPattern * squared(column) +
                              planesOfPattern * (3 * LARGE[2 * m - 2].planes * squared(s.mask));
    reportRates(state, positions * planesOfPattern * squared(column), operations);
}
BENCHMARK(BM_Learning)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Counts the recomputations of the decision's search over r.
int recomputations = 0;
int countingRecompute(int m) {
    ++recomputations;
    return computeModule(m);
}

// A whole recognition of one pattern: the input, three modules and the decision (with the
// recomputations of the last module its search makes, counted in the figures).
void BM_Recognition(benchmark::State& state) {
    buildLargeNet();
    decideRecompute = countingRecompute;
    recomputations = 0;
    double cells = 0;
    double operations = 0;
    for (int m = 1; m <= MODULES; ++m) {
        cells += LARGE[2 * m - 1].planes * squared(LARGE[2 * m - 1].side) +
                 LARGE[2 * m].planes * squared(LARGE[2 * m].side);
        operations += sLayerOperations(m) + cLayerOperations(m);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(recognisePattern());
    decideRecompute = computeModule;
    const double extra = static_cast<double>(recomputations) / state.iterations();
    const Layer& s = LARGE[2 * MODULES - 1];
    const Layer& c = LARGE[2 * MODULES];
    cells += extra * (s.planes * squared(s.side) + c.planes * squared(c.side));
    operations += extra * (sLayerOperations(MODULES) + cLayerOperations(MODULES));
    reportRates(state, cells, operations);
    state.counters["r tries"] = extra;
}
BENCHMARK(BM_Recognition)->Unit(benchmark::kMillisecond);

}  // namespace
