// The 15-bit linear congruential generator and the random initial weights.
#include "engine/random.h"

#include <algorithm>

#include "engine/cells.h"
#include "engine/net.h"

uint32_t randomState = 1;

void seedRandom(uint32_t seed) {
    randomState = seed;
}

int nextRandom() {
    // Unsigned arithmetic wraps modulo 2^32 by itself, so no explicit modulus is needed, and the
    // same seed always replays the same sequence.
    randomState = randomState * 22695477u + 1u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

float randomUnit() {
    // Dividing by 32768 rather than 32767 keeps the result below 1: the largest draw, 32767, gives
    // about 0.99997.
    return static_cast<float>(nextRandom()) / 32768.0f;
}

void randomiseModuleWeights(int m) {
    // The kept S-cell sums were computed with the old weights, so they are dropped before the
    // weights change.
    forgetKeptSums();
    ModuleStorage& s = net.modules[m];
    const int maskCells = s.maskSide * s.maskSide;
    for (int k = 0; k < s.planes; ++k) {
        inhibitoryWeight(m, k) = 0.0f;
        // Draws go plane k, then input plane kappa, then mask cell, so one seed gives the same
        // weights for the same module shape.
        for (int kappa = 0; kappa < s.inputPlanes; ++kappa) {
            float* mask = excitatoryMask(m, k, kappa);
            for (int i = 0; i < maskCells; ++i)
                mask[i] = randomUnit();
        }
    }
}

void initialiseNet() {
    std::fill(net.input.begin(), net.input.end(), 0.0f);
    for (int m = 1; m <= netDefinition.numModules; ++m) {
        randomiseModuleWeights(m);
        std::fill(net.modules[m].sCells.begin(), net.modules[m].sCells.end(), 0.0f);
        std::fill(net.modules[m].cCells.begin(), net.modules[m].cCells.end(), 0.0f);
    }
}
