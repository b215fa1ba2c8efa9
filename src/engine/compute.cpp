// The forward pass: the input layer, and the S- and C-layers of each module.
#include "engine/compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/workmode.h"
#include "engine/kernels.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/parallel.h"
#include "files/patterns.h"
#include "gui/screen.h"
#include "gui/windows.h"
#include "panels/pattern_view.h"

namespace {

// Work planes of the layer being computed, kept between calls so that a pass allocates nothing
// once it has run: the inhibition plane shared by all planes of the layer, the terms of the
// inhibition (and of the C-cells' excitation),
// and the planes of a block computed together before they are stored one by one.
std::vector<float> inhibitionScratch;
std::vector<float> termScratch;
std::vector<float> blockScratch;

float* inhibitionPlane(int side) {
    inhibitionScratch.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    return inhibitionScratch.data();
}

float* scratchOf(std::vector<float>& scratch, size_t cells) {
    if (scratch.size() < cells) scratch.resize(cells);
    return scratch.data();
}

// Planes computed together by the threads; the keyboard is still looked at after each plane,
// in order, and a plane reaches the net only at its turn, so a cancel leaves the later planes
// with their old values. With an active listing the planes go one at a time.
constexpr int PLANES_PER_BLOCK = 8;

int blockPlanes(bool listing) {
    return listing ? 1 : PLANES_PER_BLOCK;
}

// Runs rows(y0, y1) over the rows [0, side) in shares that the threads take as they come free
// (a few per thread, so that a thread the system holds up leaves its share to the others).
constexpr int SHARES_PER_THREAD = 4;

template <typename Rows>
void shareRows(int side, Rows rows) {
    const int threads = workerThreads();
    const int shares = threads == 1 ? 1 : std::min(side, threads * SHARES_PER_THREAD);
    auto job = [&](int share) {
        const PartRange range = partOf(side, share, shares);
        if (range.first < range.end) rows(range.first, range.end);
    };
    runChunks(shares, job);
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

}  // namespace

bool escapeAmongWaitingKeys() {
    bool escape = false;
    while (keyAvailable()) {
        if (readKey() == KEY_ESCAPE) escape = true;
    }
    return escape;
}

void presentPattern() {
    const bool trainInput = explorerState.netInput <= TRAIN_FILE;
    const PatternSet& set = trainInput ? trainSet : inputSet;
    const int side = netDefinition.planeSize[0];
    if (side != set.patterns[0].width || side != net.inputSide) {
        reportError(trainInput ? SIZE_MESSAGE_TRAIN : SIZE_MESSAGE_INPUT);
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
    const size_t cells = static_cast<size_t>(side) * side;
    const float* source = cPlane(m - 1, 0);
    const float r = netDefinition.r[m];
    const bool listing = sPlaneListingActive();
    if (listing) listLayerBanner("US", m);
    const size_t sourceCells = static_cast<size_t>(geometry.inputPlanes) * geometry.sourceSide *
                               geometry.sourceSide;
    float* squares = scratchOf(termScratch, sourceCells);
    sSquaresOf(source, sourceCells, sGain(geometry), squares);
    float* v = inhibitionPlane(side);
    shareRows(side, [&](int y0, int y1) { sInhibitionRows(geometry, squares, y0, y1, v); });
    const int block = blockPlanes(listing);
    float* planes = scratchOf(blockScratch, block * cells);
    for (int k0 = 0; k0 < module.planes; k0 += block) {
        const int count = std::min(block, module.planes - k0);
        const float* masks = excitatoryMask(m, k0, 0);
        const float* b = &inhibitoryWeight(m, k0);
        shareRows(side, [&](int y0, int y1) {
            sPlanesRows(geometry, source, masks, b, count, r, v, y0, y1, planes);
        });
        for (int k = k0; k < k0 + count; ++k) {
            if (listing) listPlaneHeading("S", k);
            float* out = sPlane(m, k);
            std::copy_n(planes + (k - k0) * cells, cells, out);
            if (afterPlane(listing, out, side) != 0) return 1;
        }
    }
    return 0;
}

int computeCLayer(int m) {
    if (!isModule(m)) return 0;
    const ModuleStorage& module = net.modules[m];
    const CLayerGeometry geometry = cLayerGeometry(m);
    const int side = geometry.side;
    const size_t cells = static_cast<size_t>(side) * side;
    const size_t sourceCells = static_cast<size_t>(geometry.sourceSide) * geometry.sourceSide;
    const bool listing = cPlaneListingActive();
    if (listing) listLayerBanner("UC", m);
    float* terms = scratchOf(termScratch, module.sCells.size());
    cTermsOf(module.sCells.data(), module.sCells.size(), cGain(geometry), terms);
    float* v = inhibitionPlane(side);
    shareRows(side, [&](int y0, int y1) { cInhibitionRows(geometry, terms, y0, y1, v); });
    const int block = blockPlanes(listing);
    float* planes = scratchOf(blockScratch, block * cells);
    for (int k0 = 0; k0 < module.planes; k0 += block) {
        const int count = std::min(block, module.planes - k0);
        const float* own = terms + k0 * sourceCells;
        shareRows(side, [&](int y0, int y1) {
            cPlanesRows(geometry, own, count, netDefinition.alpha, v, y0, y1, planes);
        });
        for (int k = k0; k < k0 + count; ++k) {
            if (listing) listPlaneHeading("C", k);
            float* out = cPlane(m, k);
            std::copy_n(planes + (k - k0) * cells, cells, out);
            if (afterPlane(listing, out, side) != 0) return 1;
        }
    }
    return 0;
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
