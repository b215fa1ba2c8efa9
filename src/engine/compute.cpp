// The forward pass: the input layer, and the S- and C-layers of each module.
#include "engine/compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The inhibition plane shared by all planes of the layer being computed; kept between calls so
// that a pass allocates nothing once it has run.
std::vector<float> inhibitionScratch;

float* inhibitionPlane(int side) {
    inhibitionScratch.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    return inhibitionScratch.data();
}

SLayerGeometry sLayerGeometry(int m) {
    const ModuleStorage& module = net.modules[m];
    return {module.inputPlanes, cSideOf(m - 1), module.maskSide, module.sSide};
}

CLayerGeometry cLayerGeometry(int m) {
    const ModuleStorage& module = net.modules[m];
    return {module.planes, module.sSide, netDefinition.maskSize[2 * m], module.cSide};
}

// g = 1 / (M^2 K') of the S-cells of module m.
float sGain(const SLayerGeometry& geometry) {
    return reciprocalOf(int64_t{geometry.maskSide} * geometry.maskSide * geometry.inputPlanes);
}

// d = 1 / (M_C^2 K_C) and d' = 1 / (M_C^2 K_S); the two plane numbers are equal.
float cGain(const CLayerGeometry& geometry) {
    return reciprocalOf(int64_t{geometry.maskSide} * geometry.maskSide * geometry.planes);
}

// After each plane: the pause of an active listing, then the keyboard drain.
int afterPlane(bool listing, const float* plane, int side) {
    if (listing) {
        listPlaneCells(plane, side);
        if (listingPause() != 0) return 1;
    }
    return escapeAmongWaitingKeys() ? 1 : 0;
}

const char* const SIZE_MESSAGE_TRAIN =
    "The size of the input field and the size of the train patterns aren't same. Please "
    "correct this error!";
const char* const SIZE_MESSAGE_INPUT =
    "The size of the input field and the size of the input patterns aren't same. Please "
    "correct this error!";

// Only the modules of the net can be computed; any other number computes nothing.
bool isModule(int m) {
    return m >= 1 && m <= netDefinition.numModules && m <= MAX_MODULES;
}

// The threads a layer of `terms` multiply-adds is shared among.
int threadsFor(int64_t terms) {
    return terms < parallelLayerTerms ? 1 : workerThreads();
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

// Runs items(first, end) over the items [0, count) (rows or planes) in shares that the threads
// take as they come free (a few per thread, so that a thread the system holds up leaves its
// share to the others).
constexpr int SHARES_PER_THREAD = 3;

template <typename Items>
void shareItems(int threads, int count, Items items) {
    const int shares = threads == 1 ? 1 : std::min(count, threads * SHARES_PER_THREAD);
    auto job = [&](int share) {
        const PartRange range = partOf(count, share, shares);
        if (range.first < range.end) items(range.first, range.end);
    };
    runShares(threads, shares, job);
}

// Planes computed together by the threads, in place. The keyboard is still looked at after each
// plane, in order; a cancel seen after a plane leaves the later planes of its block with their
// new values and the planes of later blocks with their old ones. With an active listing the
// planes go one at a time, so a cancel at the pause leaves every later plane as it was.
constexpr int PLANES_PER_BLOCK = 16;

// How the threads share a block of planes: chunks of `planes` planes times `rowShares` shares of
// the rows; `terms` is the multiply-adds of the whole layer, which decides whether it is shared.
struct Share {
    int planes;
    int rowShares;
    int64_t terms;
};

// The planes of one layer of module m (netPlane gives plane k; the planes are consecutive),
// computed in blocks: shared(y0, y1) computes rows [y0, y1) of what all planes share, before
// any plane; compute(k0, count, out, y0, y1) fills rows [y0, y1) of `count` planes from k0 in
// out [p][y][x]. After each plane, the listing and the keyboard; 1 when cancelled.
template <typename Shared, typename Compute>
int computePlanes(int m, int planes, int side, bool listing, const char* kind,
                  float* (*netPlane)(int, int), Share share, Shared shared, Compute compute) {
    const size_t cells = static_cast<size_t>(side) * side;
    const int block = listing ? 1 : PLANES_PER_BLOCK;
    const int threads = threadsFor(share.terms);
    const int rowShares = threads == 1 ? 1 : std::min(side, share.rowShares);
    shareItems(threads, side, shared);
    for (int k0 = 0; k0 < planes; k0 += block) {
        const int count = std::min(block, planes - k0);
        float* out = netPlane(m, k0);
        auto job = [&](int chunk) {
            const int p0 = chunk / rowShares * share.planes;
            const int p1 = std::min(count, p0 + share.planes);
            const PartRange rows = partOf(side, chunk % rowShares, rowShares);
            if (rows.first < rows.end)
                compute(k0 + p0, p1 - p0, out + p0 * cells, rows.first, rows.end);
        };
        runShares(threads, (count + share.planes - 1) / share.planes * rowShares, job);
        for (int k = k0; k < k0 + count; ++k) {
            if (listing) listPlaneHeading(kind, k);
            if (afterPlane(listing, netPlane(m, k), side) != 0) return 1;
        }
    }
    return 0;
}

}  // namespace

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
    const Pattern& pattern = set.patterns[index];
    if (pattern.width != side || pattern.height < side) return;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            net.input[static_cast<size_t>(y) * side + x] = patternCell(pattern, x, y) ? 1.0f : 0.0f;
        }
    }
}

int computeSLayer(int m) {
    if (!isModule(m)) return 0;
    const ModuleStorage& module = net.modules[m];
    const SLayerGeometry geometry = sLayerGeometry(m);
    const int side = geometry.side;
    const float* source = cPlane(m - 1, 0);
    const float r = netDefinition.r[m];
    const bool listing = sPlaneListingActive();
    if (listing) listLayerBanner("US", m);
    const float g = sGain(geometry);
    float* v = inhibitionPlane(side);
    // Chunks of four planes (the kernels' register block) times two shares of the rows.
    const int64_t terms = int64_t{side} * side * module.planes * geometry.inputPlanes *
                          geometry.maskSide * geometry.maskSide;
    return computePlanes(
        m, module.planes, side, listing, "S", sPlane, Share{4, 2, terms},
        [&](int y0, int y1) { sInhibitionRows(geometry, source, g, y0, y1, v); },
        [&](int k0, int count, float* out, int y0, int y1) {
            sPlanesRows(geometry, source, excitatoryMask(m, k0, 0), &inhibitoryWeight(m, k0), count,
                        r, v, y0, y1, out);
        });
}

int computeCLayer(int m) {
    if (!isModule(m)) return 0;
    const ModuleStorage& module = net.modules[m];
    const CLayerGeometry geometry = cLayerGeometry(m);
    const int side = geometry.side;
    const size_t sourceCells = static_cast<size_t>(geometry.sourceSide) * geometry.sourceSide;
    const bool listing = cPlaneListingActive();
    if (listing) listLayerBanner("UC", m);
    const float* sCells = module.sCells.data();
    const float d = cGain(geometry);
    float* v = inhibitionPlane(side);
    const float alpha = netDefinition.alpha;
    // Chunks of one whole plane: each thread writes whole planes.
    const int64_t terms =
        int64_t{side} * side * module.planes * geometry.maskSide * geometry.maskSide;
    return computePlanes(
        m, module.planes, side, listing, "C", cPlane, Share{1, 1, terms},
        [&](int y0, int y1) { cInhibitionRows(geometry, sCells, d, y0, y1, v); },
        [&](int k0, int count, float* out, int y0, int y1) {
            cPlanesRows(geometry, sCells + k0 * sourceCells, count, d, alpha, v, y0, y1, out);
        });
}

int computeModule(int m) {
    if (computeSLayer(m) != 0 || computeCLayer(m) != 0) {
        resumeListings();
        return 1;
    }
    return 0;
}

float vCellForSLayer(int m, int y, int x, int rows, int columns) {
    const int module = m + 1;
    const SLayerGeometry geometry = sLayerGeometry(module);
    const int sourceSide = geometry.sourceSide;
    const float g = sGain(geometry);
    float w = 0.0f;
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        const float* plane = cPlane(m, kappa);
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                const float u = plane[(y + dy) * sourceSide + x + dx];
                w = w + g * u * u;
            }
        }
    }
    return std::sqrt(w);
}

float vCellForCLayer(int m, int y, int x, int rows, int columns) {
    const CLayerGeometry geometry = cLayerGeometry(m);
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
