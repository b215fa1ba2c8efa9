// Engine benchmarks on two structures: the large one (a 64 x 64 input and four modules, the
// shape of bench/make_large_case.sh, decision parameter 0) and one of 100 outputs (a 28 x 28
// input, two modules of 100 planes in each layer, S-masks 5 and C-masks 9, decision parameter
// 16), random weights.
//
// Every benchmark reports its time, the single-precision operations it does per second (every
// product, sum, quotient and root of the formulas counts as one; the h and t of each cell,
// evaluated in double, count as the six operations of their formula; the plane-independent
// terms are counted once per position, as the engine computes them) and the share of this
// machine's peak at the same number of threads (each runs on one engine thread and on two). The
// peak is measured here: vector multiplies
// and vector adds on independent registers, separately (the engine may not fuse them), at the
// widest vectors the processor offers, on one thread and on two, over the processor time the
// threads get (so other programs running at the same time do not lower it).
//
// The whole-file recognition and the forward pass are also measured with a busy loop running on
// one more thread (another program on one core): with two engine threads they should stay
// faster than with one.
//
// Sections: the structures; the peak; the figures; layers; whole pattern; 100 outputs; whole
// file; learning.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "engine/compute.h"
#include "engine/kernels.h"
#include "engine/learning.h"
#include "engine/net.h"
#include "engine/parallel.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/runs.h"
#include "engine/work_state.h"
#include "files/patterns.h"

namespace {

// ---------------------------------------------------------------- the structures
struct Layer {
    int planes, side, mask;
};
// U0, then the S- and C-layer of each module. No window is clipped.
const Layer LARGE[] = {{1, 64, 1},  {24, 58, 7}, {24, 54, 5}, {32, 50, 5}, {32, 46, 5},
                       {40, 42, 5}, {40, 38, 5}, {10, 32, 7}, {10, 1, 32}};
constexpr int MODULES = 4;
constexpr int PATTERNS = 10;
constexpr int INPUT_PATTERNS = 60;
// 100 outputs: S-masks 5, C-masks 9.
const Layer OUTPUTS100[] = {{1, 28, 1}, {100, 24, 5}, {100, 13, 9}, {100, 9, 5}, {100, 1, 9}};
// dorv-batch evaluate's digits: 28 x 28, 100 planes in the first module, 10 outputs.
const Layer OUTPUTS10[] = {{1, 28, 1}, {100, 24, 5}, {100, 13, 9}, {10, 9, 5}, {10, 1, 9}};

struct Structure {
    const Layer* layers;
    int modules;
    int decision;
    float alpha;
};
const Structure LARGE_NET{LARGE, MODULES, 0, 0.01f};
const Structure NET100{OUTPUTS100, 2, 16, 0.01f};
const Structure NET10{OUTPUTS10, 2, 16, 0.01f};

void setLayer(int layer, const Layer& shape) {
    netDefinition.planeNumber[layer] = static_cast<int16_t>(shape.planes);
    netDefinition.planeSize[layer] = static_cast<int16_t>(shape.side);
    netDefinition.planeSizeSquared[layer] = static_cast<int16_t>(shape.side * shape.side);
    netDefinition.maskSize[layer] = static_cast<int16_t>(shape.mask);
    netDefinition.maskSizeSquared[layer] = static_cast<int16_t>(shape.mask * shape.mask);
}

// `count` random patterns of side `side` with about a third of their cells set.
void makePatterns(PatternSet& set, int count, int side, unsigned seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution on(0.33);
    set.count = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        Pattern& pattern = set.patterns[i];
        pattern.width = pattern.height = static_cast<int16_t>(side);
        pattern.bits.assign(static_cast<size_t>(patternBytes(side, side)), 0);
        for (int bit = 0; bit < side * side; ++bit) {
            if (on(random)) pattern.bits[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    }
    set.fileName.clear();  // nothing is drawn
}

// Builds the net of `structure` (when it is not the one built last), with random weights, its
// train and input patterns and the first train pattern propagated.
const Structure* builtStructure = nullptr;
void buildNet(const Structure& structure) {
    if (builtStructure == &structure) return;
    freeNet(captureNetShape());
    builtStructure = &structure;
    resetExplorerState();
    resetNetDefinition();
    netDefinition.numModules = static_cast<int16_t>(structure.modules);
    netDefinition.alpha = structure.alpha;
    netDefinition.decision = static_cast<int16_t>(structure.decision);
    for (int layer = 0; layer <= 2 * structure.modules; ++layer)
        setLayer(layer, structure.layers[layer]);
    for (int m = 1; m <= structure.modules; ++m) {
        netDefinition.sColumn[2 * m - 1] = 2;
        netDefinition.r[m] = m == 1 ? 4.0f : 2.0f;
    }
    if (allocateNet() != 0) std::abort();
    seedRandom(12345);
    initialiseNet();
    const int side = structure.layers[0].side;
    makePatterns(trainSet, structure.modules == MODULES ? PATTERNS : 100, side, 1994);
    makePatterns(inputSet, INPUT_PATTERNS, side, 2026);
    explorerState.netInput = TRAIN_PTT;
    explorerState.currentPattern = 0;
    explorerState.displayType = GRAPHIC;
    presentPattern();
    for (int m = 1; m <= structure.modules; ++m)
        computeModule(m);
}

void buildLargeNet() {
    buildNet(LARGE_NET);
}

// ---------------------------------------------------------------- the peak
// Multiplies and adds on independent vectors, the two kinds kept apart as the engine keeps
// them; CHAINS of each so that neither waits on its own latency.
template <int WIDTH, int CHAINS>
[[gnu::always_inline]] inline double separateMulAddLoop(int64_t rounds, float factor, float term) {
    typedef float Vector __attribute__((vector_size(4 * WIDTH)));
    Vector products[CHAINS], sums[CHAINS];
    for (int c = 0; c < CHAINS; ++c) {
        products[c] = Vector{} + 1.0f + static_cast<float>(c);
        sums[c] = Vector{} + static_cast<float>(c);
    }
    // Each round depends on the last, and without reassociation nothing can be merged.
    for (int64_t i = 0; i < rounds; ++i) {
#pragma GCC unroll 16
        for (int c = 0; c < CHAINS; ++c) {
            products[c] = products[c] * factor;
            sums[c] = sums[c] + term;
        }
    }
    float total = 0.0f;
    for (int c = 0; c < CHAINS; ++c)
        total += products[c][0] + sums[c][0];
    benchmark::DoNotOptimize(total);
    return static_cast<double>(rounds) * CHAINS * 2 * WIDTH;  // operations done
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx512f")]] double separateMulAdd512(int64_t rounds, float factor, float term) {
    return separateMulAddLoop<16, 12>(rounds, factor, term);
}
[[gnu::target("avx2")]] double separateMulAdd256(int64_t rounds, float factor, float term) {
    return separateMulAddLoop<8, 6>(rounds, factor, term);
}
#endif
double separateMulAdd128(int64_t rounds, float factor, float term) {
    return separateMulAddLoop<4, 6>(rounds, factor, term);
}

const char* widestVectors() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f")) return "AVX-512";
    if (__builtin_cpu_supports("avx2")) return "AVX2";
#endif
    return "SSE2";
}

double separateMulAdd(int64_t rounds) {
    static volatile float factor = 1.0000001f;  // read at run time: no folding
    static volatile float term = 1e-7f;
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f")) return separateMulAdd512(rounds, factor, term);
    if (__builtin_cpu_supports("avx2")) return separateMulAdd256(rounds, factor, term);
#endif
    return separateMulAdd128(rounds, factor, term);
}

// Processor time of the calling thread in seconds: the peak is what the cores give while they
// run the loop, whatever else the machine is doing.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Operations per second of `threads` threads running the loop at once: the sum of each
// thread's operations over its processor time (best of three).
double measurePeak(int threads) {
    constexpr int64_t ROUNDS = 4'000'000;
    double best = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::atomic<int> ready{0};
        std::vector<double> rates(static_cast<size_t>(threads));
        const auto run = [&](int t) {
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            const double start = threadSeconds();
            const double operations = separateMulAdd(ROUNDS);
            rates[static_cast<size_t>(t)] = operations / (threadSeconds() - start);
        };
        std::vector<std::thread> others;
        for (int t = 1; t < threads; ++t)
            others.emplace_back(run, t);
        run(0);
        for (std::thread& other : others)
            other.join();
        double total = 0.0;
        for (const double rate : rates)
            total += rate;
        best = std::max(best, total);
    }
    return best;
}

// The peak at 1 and 2 threads, measured once.
double peakAt(int threads) {
    static const double peaks[2] = {measurePeak(1), measurePeak(2)};
    return peaks[threads >= 2 ? 1 : 0];
}

void BM_PeakSeparateMulAdd(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(peakAt(threads));
    state.counters["GFLOP/s"] = peakAt(threads) / 1e9;
    state.SetLabel(widestVectors());
}
BENCHMARK(BM_PeakSeparateMulAdd)->Arg(1)->Arg(2)->Iterations(1);

// ---------------------------------------------------------------- the figures
double squared(double side) {
    return side * side;
}

// Operations of one S-layer of module m: the shared inhibition (3 per term and a root per
// position), the excitation (2 per term) and the output (7 per cell).
double sLayerOperations(int m, const Layer* layers = LARGE) {
    const Layer& source = layers[2 * m - 2];
    const Layer& s = layers[2 * m - 1];
    const double positions = squared(s.side);
    const double terms = source.planes * squared(s.mask);
    return positions * (3 * terms + 1) + s.planes * positions * (2 * terms + 7);
}

// Operations of one C-layer: the shared inhibition (2 per term and a quotient per position),
// the excitation (2 per term) and the output (6 per cell).
double cLayerOperations(int m, const Layer* layers = LARGE) {
    const Layer& s = layers[2 * m - 1];
    const Layer& c = layers[2 * m];
    const double positions = squared(c.side);
    const double window = squared(c.mask);
    return positions * (2 * s.planes * window + 1) + c.planes * positions * (2 * window + 6);
}

double patternOperations(const Structure& structure = LARGE_NET) {
    double operations = 0.0;
    for (int m = 1; m <= structure.modules; ++m)
        operations += sLayerOperations(m, structure.layers) + cLayerOperations(m, structure.layers);
    return operations;
}

// Runs `body` on `threads` engine threads for the benchmark's iterations and reports the time
// per iteration (by the library), the operations per second and their share of the peak at
// that number of threads.
template <typename Body>
void measure(benchmark::State& state, int threads, double operations, Body body) {
    const int kept = workerThreads();
    setWorkerThreads(threads);
    body();  // the pool started and the scratch planes grown before timing
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setWorkerThreads(kept);
    const double rate = operations * static_cast<double>(state.iterations()) / seconds;
    state.counters["GFLOP/s"] = rate / 1e9;
    state.counters["peak%"] = 100.0 * rate / peakAt(threads);
}

// Every benchmark of the engine on one thread and on two.
void onThreads(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}
void layersOnThreads(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"module", "threads"})
        ->ArgsProduct({benchmark::CreateDenseRange(1, MODULES, 1), {1, 2}})
        ->Unit(benchmark::kMillisecond);
}

// ---------------------------------------------------------------- layers
void BM_SLayer(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    measure(state, static_cast<int>(state.range(1)), sLayerOperations(m),
            [m] { benchmark::DoNotOptimize(computeSLayer(m)); });
}
BENCHMARK(BM_SLayer)->Apply(layersOnThreads);

void BM_CLayer(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    measure(state, static_cast<int>(state.range(1)), cLayerOperations(m),
            [m] { benchmark::DoNotOptimize(computeCLayer(m)); });
}
BENCHMARK(BM_CLayer)->Apply(layersOnThreads);

// Module 4's S-layer one cell at a time through the reference kernel, for comparison.
void BM_SLayerReference(benchmark::State& state) {
    buildLargeNet();
    const int m = static_cast<int>(state.range(0));
    const ModuleStorage& module = net.modules[m];
    const SLayerGeometry geometry{module.inputPlanes, cSideOf(m - 1), module.maskSide,
                                  module.sSide};
    const float g =
        reciprocalOf(int64_t{geometry.maskSide} * geometry.maskSide * geometry.inputPlanes);
    measure(state, 1, sLayerOperations(m), [&] {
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
    });
}
BENCHMARK(BM_SLayerReference)->Arg(4)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- whole pattern
// The forward pass of one pattern: the input layer and the four modules.
void BM_ForwardPass(benchmark::State& state) {
    buildLargeNet();
    measure(state, static_cast<int>(state.range(0)), patternOperations(), [] {
        presentPattern();
        for (int m = 1; m <= MODULES; ++m)
            benchmark::DoNotOptimize(computeModule(m));
    });
}
BENCHMARK(BM_ForwardPass)->Apply(onThreads);

// The forward pass on one thread with each instruction set the processor has (the same bits).
void BM_ForwardPassBySet(benchmark::State& state) {
    buildLargeNet();
    const VectorSet kept = vectorSetInUse();
    const auto set = static_cast<VectorSet>(state.range(0));
    if (!useVectorSet(set)) {
        state.SkipWithError("not available on this processor");
        return;
    }
    state.SetLabel(vectorSetName(set));
    measure(state, 1, patternOperations(), [] {
        presentPattern();
        for (int m = 1; m <= MODULES; ++m)
            benchmark::DoNotOptimize(computeModule(m));
    });
    useVectorSet(kept);
}
BENCHMARK(BM_ForwardPassBySet)
    ->ArgName("set")
    ->DenseRange(static_cast<int>(VectorSet::PORTABLE), static_cast<int>(VectorSet::AVX512))
    ->Unit(benchmark::kMillisecond);

// A whole recognition of one pattern: the forward pass and the decision (parameter 0: no
// search over r).
void BM_Recognition(benchmark::State& state) {
    buildLargeNet();
    measure(state, static_cast<int>(state.range(0)), patternOperations(),
            [] { benchmark::DoNotOptimize(recognisePattern()); });
}
BENCHMARK(BM_Recognition)->Apply(onThreads);

// ---------------------------------------------------------------- 100 outputs
// The forward pass of the net of 100 outputs, and its recognition: the pass and the decision,
// which on these random weights (all inhibitory weights 0, so a larger r scales every S-plane
// alike) keeps several outputs and tries all 16 doublings of r.
void BM_Outputs100Forward(benchmark::State& state) {
    buildNet(NET100);
    measure(state, static_cast<int>(state.range(0)), patternOperations(NET100), [] {
        presentPattern();
        for (int m = 1; m <= NET100.modules; ++m)
            benchmark::DoNotOptimize(computeModule(m));
    });
}
BENCHMARK(BM_Outputs100Forward)->Apply(onThreads);

void BM_Outputs100Recognition(benchmark::State& state) {
    buildNet(NET100);
    measure(state, static_cast<int>(state.range(0)), patternOperations(NET100),
            [] { benchmark::DoNotOptimize(recognisePattern()); });
    state.SetLabel(identifications[0] == SEVERAL ? "several" : "decided");
}
BENCHMARK(BM_Outputs100Recognition)->Apply(onThreads);

// ---------------------------------------------------------------- evaluate
// What dorv-batch evaluate does with a set: the 60 input patterns recognised side by side (each
// in its own cells, the net shared) on the 10-output digit net; patterns/s is the figure.
void BM_Evaluate10Outputs(benchmark::State& state) {
    buildNet(NET10);
    const std::span<const Pattern> patterns(inputSet.patterns.data(), INPUT_PATTERNS);
    RecognitionResults results;
    measure(state, static_cast<int>(state.range(0)), INPUT_PATTERNS * patternOperations(NET10),
            [&] { recognisePatterns(netDefinition, net, patterns, results); });
    state.counters["patterns/s"] = benchmark::Counter(
        static_cast<double>(INPUT_PATTERNS) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Evaluate10Outputs)->Apply(onThreads)->UseRealTime();

// ---------------------------------------------------------------- whole file
// A loop spinning on one more thread while it exists: another program on one core.
class BusyLoop {
public:
    BusyLoop()
        : thread_([this] {
              uint64_t turns = 0;
              while (!stop_.load(std::memory_order_relaxed))
                  benchmark::DoNotOptimize(++turns);
          }) {}
    ~BusyLoop() {
        stop_.store(true);
        thread_.join();
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The recognition of the 60 input patterns of the large net (the time is that of the file;
// the operations those of 60 forward passes).
void recogniseInputFile() {
    explorerState.netInput = INPUT_FILE;
    benchmark::DoNotOptimize(recogniseFile());
    explorerState.netInput = TRAIN_PTT;
}

void BM_RecogniseFile(benchmark::State& state) {
    buildLargeNet();
    measure(state, static_cast<int>(state.range(0)), INPUT_PATTERNS * patternOperations(),
            recogniseInputFile);
}
BENCHMARK(BM_RecogniseFile)->Apply(onThreads);

// The same and the forward pass with the busy loop running (share of the peak of a machine
// whose one core is taken is not shown: the peak is that of the idle machine).
void BM_BusyRecogniseFile(benchmark::State& state) {
    buildLargeNet();
    const BusyLoop busy;
    measure(state, static_cast<int>(state.range(0)), INPUT_PATTERNS * patternOperations(),
            recogniseInputFile);
}
BENCHMARK(BM_BusyRecogniseFile)->Apply(onThreads)->UseRealTime();

void BM_BusyForwardPass(benchmark::State& state) {
    buildLargeNet();
    const BusyLoop busy;
    measure(state, static_cast<int>(state.range(0)), patternOperations(), [] {
        presentPattern();
        for (int m = 1; m <= MODULES; ++m)
            benchmark::DoNotOptimize(computeModule(m));
    });
}
BENCHMARK(BM_BusyForwardPass)->Apply(onThreads)->UseRealTime();

// ---------------------------------------------------------------- learning
// One learning step of module m (the forward pass is not part of it); the weights are put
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
}
BENCHMARK(BM_Learning)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// One epoch of the training of the whole net (fresh weights, then every module in turn with
// every train pattern: the forward pass up to the module and a learning step). The operations
// counted are those of the forward passes.
void BM_TrainEpoch(benchmark::State& state) {
    buildLargeNet();
    explorerState.epochs = 1;
    double operations = 0.0;
    for (int m = 1; m <= MODULES; ++m) {
        for (int i = 1; i <= m; ++i)
            operations += PATTERNS * (sLayerOperations(i) + cLayerOperations(i));
    }
    measure(state, static_cast<int>(state.range(0)), operations,
            [] { benchmark::DoNotOptimize(trainNet()); });
}
BENCHMARK(BM_TrainEpoch)->Apply(onThreads);

}  // namespace
