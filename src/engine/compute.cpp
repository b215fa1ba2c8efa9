// The forward pass: the input layer, and the S- and C-layers of each module.
#include "engine/compute.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/callbacks.h"
#include "engine/kernels.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/parallel.h"
#include "engine/work_state.h"
#include "files/patterns.h"

int64_t parallelLayerTerms = int64_t{1} << 20;

namespace {

float* planeOf(std::vector<float>& plane, size_t cells) {
    if (plane.size() < cells) plane.resize(cells);
    return plane.data();
}

size_t planeCells(int side) {
    return static_cast<size_t>(side) * static_cast<size_t>(side);
}

int cSideIn(const Net& weights, int m) {
    return m == 0 ? weights.inputSide : weights.modules[m].cSide;
}

SLayerGeometry sLayerGeometry(const Net& weights, int m) {
    const ModuleStorage& module = weights.modules[m];
    return {module.inputPlanes, cSideIn(weights, m - 1), module.maskSide, module.sSide};
}

CLayerGeometry cLayerGeometry(const NetDefinition& definition, const Net& weights, int m) {
    const ModuleStorage& module = weights.modules[m];
    return {module.planes, module.sSide, definition.maskSize[2 * m], module.cSide};
}

// g = 1 / (M^2 K') of the S-cells of module m.
float sGain(const SLayerGeometry& geometry) {
    return reciprocalOf(int64_t{geometry.maskSide} * geometry.maskSide * geometry.inputPlanes);
}

// d = 1 / (M_C^2 K_C) and d' = 1 / (M_C^2 K_S); the two plane numbers are equal.
float cGain(const CLayerGeometry& geometry) {
    return reciprocalOf(int64_t{geometry.maskSide} * geometry.maskSide * geometry.planes);
}

const char* const SIZE_MESSAGE_TRAIN =
    "The size of the input field and the size of the train patterns aren't same. Please "
    "correct this error!";
const char* const SIZE_MESSAGE_INPUT =
    "The size of the input field and the size of the input patterns aren't same. Please "
    "correct this error!";

// Only the modules of the net can be computed; any other number computes nothing.
bool isModule(const NetDefinition& definition, int m) {
    return m >= 1 && m <= definition.numModules && m <= MAX_MODULES;
}

// A change to the cells of module m leaves the sums kept for a later module stale.
void cellsChangedAt(const Cells& cells, int m) {
    if (cells.scratch != nullptr && cells.scratch->keptModule > m) cells.scratch->keptModule = 0;
}

// The threads a layer of `terms` multiply-adds is shared among.
int threadsFor(int64_t terms, const PassControl& control) {
    return control.threads <= 1 || terms < parallelLayerTerms ? 1 : control.threads;
}

// Runs job(chunk) for every chunk: through the pool when more than one thread takes part, else
// in order on this thread.
template <typename Job>
void runShares(int threads, int chunks, Job& job) {
    if (threads > 1) {
        runChunks(chunks, job);
        return;
    }
    for (int chunk = 0; chunk < chunks; ++chunk)
        job(chunk);
}

// The chunks a job is cut into, per thread: the threads take them from a shared counter as they
// come free, so a thread the system holds up (another program on its core) leaves the rest of
// the work to the others and delays the job by one chunk at most.
constexpr int CHUNKS_PER_THREAD = 8;

// Runs items(first, end) over the items [0, count) (rows) in chunks.
template <typename Items>
void shareItems(int threads, int count, Items items) {
    const int shares = threads == 1 ? 1 : std::min(count, threads * CHUNKS_PER_THREAD);
    auto job = [&](int share) {
        const PartRange range = partOf(count, share, shares);
        if (range.first < range.end) items(range.first, range.end);
    };
    runShares(threads, shares, job);
}

// How the threads share the planes of a layer: chunks of `planes` planes times shares of the
// rows; `terms` is the multiply-adds of the whole layer, which decides whether it is shared.
struct Share {
    int planes;
    int64_t terms;
};

// After each plane: the pause of an active listing, then the keyboard drain.
int afterPlane(bool listing, bool keys, const float* plane, int side) {
    if (listing) {
        listPlaneCells(plane, side);
        if (listingPause() != 0) return 1;
    }
    return keys && escapeAmongWaitingKeys() ? 1 : 0;
}

// Waits a moment for another thread (a few pauses, then giving the processor away).
void briefWait(int& turns) {
    if (++turns < 256) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    } else {
        std::this_thread::yield();
    }
}

// The planes of one layer (plane(k) gives plane k; the planes are consecutive): shared(y0, y1)
// computes rows [y0, y1) of what all planes share; compute(k0, count, out, y0, y1) fills rows
// [y0, y1) of `count` planes from k0 in out [p][y][x], after the shared rows it reads.
//
// The keyboard is looked at first, once for each plane as the computation after each plane would
// (an Escape at plane k's look leaves only planes 0 .. k to compute, the later ones as they
// were: the cells and the looks are those of the plane-by-plane computation). Then all planes go
// out to the threads as one job of chunks (plane groups times row shares); the first chunk of a
// row share computes its shared rows, so no thread waits for a whole phase. With an active
// listing the planes go one at a time, each listed with its pause, then the keyboard.
template <typename PlaneOf, typename Shared, typename Compute>
int computePlanes(int planes, int side, bool listing, bool keys, const char* kind, PlaneOf plane,
                  Share share, const PassControl& control, Shared shared, Compute compute) {
    const size_t cells = planeCells(side);
    const int threads = threadsFor(share.terms, control);
    if (listing) {
        shareItems(threads, side, shared);
        for (int k = 0; k < planes; ++k) {
            compute(k, 1, plane(k), 0, side);
            listPlaneHeading(kind, k);
            if (afterPlane(true, keys, plane(k), side) != 0) return 1;
        }
        return 0;
    }
    int count = planes;
    int result = 0;
    for (int k = 0; keys && k < planes; ++k) {
        if (escapeAmongWaitingKeys()) {
            count = k + 1;
            result = 1;
            break;
        }
    }
    float* out = plane(0);
    if (threads == 1) {
        shared(0, side);
        compute(0, count, out, 0, side);
        return result;
    }
    // Enough chunks for every thread, and enough row shares that the shared rows (for a C-layer
    // as much work as its planes) are spread over the threads too; but a share of at least 32
    // cells, which the kernels cover with whole vectors (narrower shares fall back to one cell
    // at a time).
    const int groups = (count + share.planes - 1) / share.planes;
    const int minimumRows = (32 + side - 1) / side;
    const int rowShares =
        std::clamp(std::max((threads * CHUNKS_PER_THREAD + groups - 1) / groups, threads * 4), 1,
                   std::max(1, side / minimumRows));
    // Per row share: 0 not begun, 1 being computed, 2 done.
    std::array<std::atomic<int>, MAX_KERNEL_SIDE> sharedState;
    for (int r = 0; r < rowShares; ++r)
        sharedState[static_cast<size_t>(r)].store(0, std::memory_order_relaxed);
    auto job = [&](int chunk) {
        const int p0 = chunk / rowShares * share.planes;
        const int p1 = std::min(count, p0 + share.planes);
        const int rowShare = chunk % rowShares;
        const PartRange rows = partOf(side, rowShare, rowShares);
        if (rows.first >= rows.end) return;
        std::atomic<int>& state = sharedState[static_cast<size_t>(rowShare)];
        int expected = 0;
        if (state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            shared(rows.first, rows.end);
            state.store(2, std::memory_order_release);
        } else {
            for (int turns = 0; state.load(std::memory_order_acquire) != 2;)
                briefWait(turns);
        }
        compute(p0, p1 - p0, out + p0 * cells, rows.first, rows.end);
    };
    runShares(threads, groups * rowShares, job);
    return result;
}

// The S-layer of module m with selectivity r; with `keep`, its sums e and v are kept in the
// cells' scratch for the decision.
int sLayer(const NetDefinition& definition, const Net& weights, const Cells& cells, int m, float r,
           const PassControl& control, bool keep) {
    if (!isModule(definition, m)) return 0;
    const ModuleStorage& module = weights.modules[m];
    const SLayerGeometry geometry = sLayerGeometry(weights, m);
    const int side = geometry.side;
    const float* source = cells.cPlane(weights, m - 1, 0);
    const bool listing = control.listings && sPlaneListingActive();
    if (listing) listLayerBanner("US", m);
    const float g = sGain(geometry);
    CellScratch& scratch = *cells.scratch;
    cellsChangedAt(cells, m - 1);
    if (keep) scratch.keptModule = 0;
    float* kept =
        keep ? planeOf(scratch.keptExcitation, module.planes * planeCells(side)) : nullptr;
    float* v = planeOf(keep ? scratch.keptInhibition : scratch.inhibition, planeCells(side));
    // Chunks of twelve planes (a multiple of every kernel register block) times shares of the
    // rows.
    const int64_t terms = int64_t{side} * side * module.planes * geometry.inputPlanes *
                          geometry.maskSide * geometry.maskSide;
    const float* masks = module.excitatory.data();
    const size_t maskStride =
        static_cast<size_t>(geometry.inputPlanes) * geometry.maskSide * geometry.maskSide;
    const size_t cellsPerPlane = planeCells(side);
    const int result = computePlanes(
        module.planes, side, listing, control.keys, "S",
        [&](int k) { return cells.sPlane(weights, m, k); }, Share{12, terms}, control,
        [&](int y0, int y1) { sInhibitionRows(geometry, source, g, y0, y1, v); },
        [&](int k0, int count, float* out, int y0, int y1) {
            sPlanesRows(geometry, source, masks + k0 * maskStride, module.inhibitory.data() + k0,
                        count, r, v, y0, y1, out,
                        kept == nullptr ? nullptr : kept + k0 * cellsPerPlane);
        });
    if (keep && result == 0) scratch.keptModule = m;
    return result;
}

// The inhibition of the C-cells of module m accumulated plane by plane as the S-planes come:
// for a C-layer of a few cells (the output layers) the sums over all S-planes are one long chain
// of additions per cell, which then runs beside the S-cells' output instead of after it. Each
// cell's terms are added in the order of cInhibitionRows (plane, dy, dx), so the bits are its.
struct CInhibitionChain {
    int side = 0;        // C-layer side
    int sourceSide = 0;  // S-layer side
    int mask = 0;        // C-mask side
    float dPrime = 0.0f;
    float sums[16] = {};

    void addPlane(const float* plane) {
        for (int y = 0; y < side; ++y) {
            const int rows = windowExtent(y, mask, sourceSide);
            for (int x = 0; x < side; ++x) {
                const int columns = windowExtent(x, mask, sourceSide);
                float sum = sums[y * side + x];
                for (int dy = 0; dy < rows; ++dy) {
                    const float* row = plane + static_cast<size_t>(y + dy) * sourceSide + x;
                    for (int dx = 0; dx < columns; ++dx)
                        sum = sum + dPrime * row[dx];
                }
                sums[y * side + x] = sum;
            }
        }
    }
};

// The S-cells' output of module m for r from the kept sums; with `chain`, each plane's terms
// are added to it as soon as the plane is computed (the planes then go in order on one thread).
int sOutputFromKept(const Net& weights, const Cells& cells, int m, float r,
                    const PassControl& control, CInhibitionChain* chain) {
    const ModuleStorage& module = weights.modules[m];
    const int side = module.sSide;
    const bool listing = control.listings && sPlaneListingActive();
    if (listing) listLayerBanner("US", m);
    CellScratch& scratch = *cells.scratch;
    const float* e = scratch.keptExcitation.data();
    const float* v = scratch.keptInhibition.data();
    const size_t cellsPerPlane = planeCells(side);
    PassControl own = control;
    if (chain != nullptr) own.threads = 1;
    return computePlanes(
        module.planes, side, listing, control.keys, "S",
        [&](int k) { return cells.sPlane(weights, m, k); },
        Share{12, int64_t{side} * side * module.planes * 8}, own, [](int, int) {},
        [&](int k0, int count, float* out, int y0, int y1) {
            sOutputRows(side, e + k0 * cellsPerPlane, module.inhibitory.data() + k0, count, r, v,
                        y0, y1, out);
            if (chain == nullptr) return;
            for (int p = 0; p < count; ++p)
                chain->addPlane(out + p * cellsPerPlane);
        });
}

// The C-layer of module m; with `presetV` its inhibition plane is taken as given.
int cLayer(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
           const PassControl& control, const float* presetV) {
    if (!isModule(definition, m)) return 0;
    const ModuleStorage& module = weights.modules[m];
    const CLayerGeometry geometry = cLayerGeometry(definition, weights, m);
    const int side = geometry.side;
    const size_t sourceCells = planeCells(geometry.sourceSide);
    const bool listing = control.listings && cPlaneListingActive();
    if (listing) listLayerBanner("UC", m);
    cellsChangedAt(cells, m);
    const float* sCells = cells.s[m];
    const float d = cGain(geometry);
    float* v = planeOf(cells.scratch->inhibition, planeCells(side));
    const float alpha = definition.alpha;
    // Chunks of one plane times shares of the rows; planes narrower than the widest vectors
    // (the output layers) in chunks of 16, which the kernels compute side by side.
    const int64_t terms =
        int64_t{side} * side * module.planes * geometry.maskSide * geometry.maskSide;
    const int planesPerChunk = side * side < 16 ? 16 : 1;
    return computePlanes(
        module.planes, side, listing, control.keys, "C",
        [&](int k) { return cells.cPlane(weights, m, k); }, Share{planesPerChunk, terms}, control,
        [&](int y0, int y1) {
            if (presetV != nullptr) {
                std::copy(presetV + y0 * side, presetV + y1 * side, v + y0 * side);
            } else {
                cInhibitionRows(geometry, sCells, d, y0, y1, v);
            }
        },
        [&](int k0, int count, float* out, int y0, int y1) {
            cPlanesRows(geometry, sCells + k0 * sourceCells, count, d, alpha, v, y0, y1, out);
        });
}

}  // namespace

// ---------------------------------------------------------------- on values
bool presentPatternTo(const Pattern& pattern, const Net& weights, const Cells& cells) {
    const int side = weights.inputSide;
    if (pattern.width != side || pattern.height < side || side <= 0) return false;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            cells.input[static_cast<size_t>(y) * side + x] =
                patternCell(pattern, x, y) ? 1.0f : 0.0f;
        }
    }
    cellsChangedAt(cells, 0);
    return true;
}

int computeSLayerOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                    float r, const PassControl& control) {
    return sLayer(definition, weights, cells, m, r, control, m == definition.numModules);
}

int computeCLayerOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                    const PassControl& control) {
    return cLayer(definition, weights, cells, m, control, nullptr);
}

int computeModuleOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                    const PassControl& control) {
    if (computeSLayerOn(definition, weights, cells, m, definition.r[m], control) != 0 ||
        computeCLayerOn(definition, weights, cells, m, control) != 0) {
        if (control.listings) resumeListings();
        return 1;
    }
    return 0;
}

int recomputeModuleWithR(const NetDefinition& definition, const Net& weights, const Cells& cells,
                         int m, float r, const PassControl& control) {
    if (!isModule(definition, m)) return 0;
    const CellScratch& scratch = *cells.scratch;
    const size_t keptCells =
        static_cast<size_t>(weights.modules[m].planes) * planeCells(weights.modules[m].sSide);
    const bool kept = scratch.keptModule == m && scratch.keptExcitation.size() >= keptCells;
    if (!kept) {
        if (sLayer(definition, weights, cells, m, r, control, true) != 0 ||
            computeCLayerOn(definition, weights, cells, m, control) != 0) {
            if (control.listings) resumeListings();
            return 1;
        }
        return 0;
    }
    // A C-layer of a few cells: its inhibition goes along with the S-cells.
    const CLayerGeometry geometry = cLayerGeometry(definition, weights, m);
    CInhibitionChain chain{geometry.side, geometry.sourceSide, geometry.maskSide, cGain(geometry)};
    const bool chained = geometry.side * geometry.side <= 16;
    if (sOutputFromKept(weights, cells, m, r, control, chained ? &chain : nullptr) != 0) {
        if (control.listings) resumeListings();
        return 1;
    }
    float v[16];
    if (chained) {
        for (int c = 0; c < geometry.side * geometry.side; ++c)
            v[c] = chain.sums[c] / static_cast<float>(geometry.planes);
    }
    if (cLayer(definition, weights, cells, m, control, chained ? v : nullptr) != 0) {
        if (control.listings) resumeListings();
        return 1;
    }
    return 0;
}

float vCellForSLayerOn(const Net& weights, const Cells& cells, int m, int y, int x, int rows,
                       int columns) {
    const SLayerGeometry geometry = sLayerGeometry(weights, m + 1);
    const int sourceSide = geometry.sourceSide;
    const float g = sGain(geometry);
    float w = 0.0f;
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        const float* plane = cells.cPlane(weights, m, kappa);
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                const float u = plane[(y + dy) * sourceSide + x + dx];
                w = w + g * u * u;
            }
        }
    }
    return std::sqrt(w);
}

void computePatternsSideBySide(const NetDefinition& definition, const Net& weights,
                               std::span<const Pattern> patterns, int upTo,
                               const std::function<void(int p, const Cells& cells)>& done) {
    std::vector<PatternCells> sets = cellSetsForThreads(weights);
    const int threads = static_cast<int>(sets.size());
    const PassControl control{false, false, 1};
    auto job = [&](int p) {
        const int thread = std::min(workerIndex(), threads - 1);
        const Cells cells = sets[static_cast<size_t>(thread)].cells();
        if (!presentPatternTo(patterns[static_cast<size_t>(p)], weights, cells)) return;
        for (int m = 1; m <= upTo; ++m)
            computeModuleOn(definition, weights, cells, m, control);
        done(p, cells);
    };
    const int n = static_cast<int>(patterns.size());
    for (int first = 0; first < n; first += MAX_CHUNKS) {
        auto batch = [&](int chunk) { job(first + chunk); };
        runShares(threads, std::min(MAX_CHUNKS, n - first), batch);
    }
}

// ---------------------------------------------------------------- the window's
PassControl windowPassControl() {
    return PassControl{true, true, workerThreads()};
}

void presentPattern() {
    const bool trainInput = netInputSelectsTrainSet(explorerState.netInput);
    const PatternSet& set = netInputPatterns();
    const int side = netDefinition.planeSize[0];
    if (side != set.patterns[0].width || side != net.inputSide) {
        reportEngineError(trainInput ? SIZE_MESSAGE_TRAIN : SIZE_MESSAGE_INPUT);
        return;
    }
    const int index = explorerState.currentPattern;
    if (index < 0 || index >= set.count) return;
    presentPatternTo(set.patterns[index], net, netCells());
}

int computeSLayer(int m) {
    if (!isModule(netDefinition, m)) return 0;
    return computeSLayerOn(netDefinition, net, netCells(), m, netDefinition.r[m],
                           windowPassControl());
}

int computeCLayer(int m) {
    return computeCLayerOn(netDefinition, net, netCells(), m, windowPassControl());
}

int computeModule(int m) {
    if (computeSLayer(m) != 0 || computeCLayer(m) != 0) {
        resumeListings();
        return 1;
    }
    return 0;
}

float vCellForSLayer(int m, int y, int x, int rows, int columns) {
    return vCellForSLayerOn(net, netCells(), m, y, x, rows, columns);
}

float vCellForCLayer(int m, int y, int x, int rows, int columns) {
    const CLayerGeometry geometry = cLayerGeometry(netDefinition, net, m);
    const int sourceSide = geometry.sourceSide;
    const float dPrime = cGain(geometry);
    float v = 0.0f;
    for (int k = 0; k < geometry.planes; ++k) {
        const float* plane = sPlane(m, k);
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                v = v + dPrime * plane[(y + dy) * sourceSide + x + dx];
            }
        }
    }
    return v / static_cast<float>(geometry.planes);
}
