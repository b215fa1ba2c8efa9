// The forward pass: the input layer, and the S- and C-layers of each module.
#include "engine/compute.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/callbacks.h"
#include "engine/kernels.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/work_state.h"
#include "files/patterns.h"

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

}  // namespace

void presentPattern() {
    const bool trainInput = explorerState.netInput <= TRAIN_FILE;
    const PatternSet& set = trainInput ? trainSet : inputSet;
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
    float* v = inhibitionPlane(side);
    sInhibitionRows(geometry, source, sGain(geometry), 0, side, v);
    for (int k = 0; k < module.planes; ++k) {
        if (listing) listPlaneHeading("S", k);
        float* out = sPlane(m, k);
        sPlaneRows(geometry, source, excitatoryMask(m, k, 0), inhibitoryWeight(m, k), r, v, 0, side,
                   out);
        if (afterPlane(listing, out, side) != 0) return 1;
    }
    return 0;
}

int computeCLayer(int m) {
    if (!isModule(m)) return 0;
    const ModuleStorage& module = net.modules[m];
    const CLayerGeometry geometry = cLayerGeometry(m);
    const int side = geometry.side;
    const float d = cGain(geometry);
    const bool listing = cPlaneListingActive();
    if (listing) listLayerBanner("UC", m);
    float* v = inhibitionPlane(side);
    cInhibitionRows(geometry, module.sCells.data(), d, 0, side, v);
    for (int k = 0; k < module.planes; ++k) {
        if (listing) listPlaneHeading("C", k);
        float* out = cPlane(m, k);
        cPlaneRows(geometry, sPlane(m, k), d, netDefinition.alpha, v, 0, side, out);
        if (afterPlane(listing, out, side) != 0) return 1;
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
