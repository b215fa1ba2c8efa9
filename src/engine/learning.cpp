// Seed selection and reinforcement of a module's S-planes.
#include "engine/learning.h"

#include <new>

#include "engine/callbacks.h"
#include "engine/compute.h"
#include "engine/kernels.h"
#include "engine/net.h"
#include "engine/work_state.h"
#include "files/patterns.h"

namespace {

// The strongest win of one S-plane so far in this learning step.
struct Seed {
    float value = 0.0f;
    int16_t y = 0;
    int16_t x = 0;
};

// The winner of one S-column position over the planes of pattern `category`.
struct Winner {
    int plane = -1;
    float value = 0.0f;
    int y = 0;
    int x = 0;
};

// The S-planes of one train pattern: the category map gives every pattern a run of consecutive
// planes (possibly none).
struct PlaneRun {
    int first = 0;
    int end = 0;
};

PlaneRun planesOf(const std::vector<int16_t>& map, int category) {
    PlaneRun run;
    while (run.first < static_cast<int>(map.size()) && map[run.first] != category)
        ++run.first;
    run.end = run.first;
    while (run.end < static_cast<int>(map.size()) && map[run.end] == category)
        ++run.end;
    return run;
}

// The first cell met that is greater than 0 and than every cell met before it, over the
// S-column of side `column` at (y, x) of every plane of the run, planes in ascending order.
// cells [k][y][x] are the module's S-planes of side `side`.
Winner findWinner(const float* cells, int side, PlaneRun planes, int column, int y, int x) {
    const size_t planeCells = static_cast<size_t>(side) * side;
    Winner winner;
    for (int k = planes.first; k < planes.end; ++k) {
        const float* corner = cells + k * planeCells + static_cast<size_t>(y) * side + x;
        for (int dy = 0; dy < column; ++dy) {
            const float* row = corner + static_cast<size_t>(dy) * side;
            for (int dx = 0; dx < column; ++dx) {
                if (row[dx] > winner.value) winner = {k, row[dx], y + dy, x + dx};
            }
        }
    }
    return winner;
}

// Adds q * g * u to every weight of S-plane k's masks under the seed's window, and q * v to its
// inhibitory weight.
void reinforce(Net& weights, const Cells& cells, int m, int k, const Seed& seed, float q) {
    ModuleStorage& module = weights.modules[m];
    const int mask = module.maskSide;
    const int sourceSide = m == 1 ? weights.inputSide : weights.modules[m - 1].cSide;
    const float g = reciprocalOf(int64_t{mask} * mask * module.inputPlanes);
    const int rows = windowExtent(seed.y, mask, sourceSide);
    const int columns = windowExtent(seed.x, mask, sourceSide);
    const size_t maskCells = static_cast<size_t>(mask) * mask;
    for (int kappa = 0; kappa < module.inputPlanes; ++kappa) {
        float* weightsOf = module.excitatory.data() +
                           (static_cast<size_t>(k) * module.inputPlanes + kappa) * maskCells;
        const float* source = cells.cPlane(weights, m - 1, kappa);
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                const float u = source[(seed.y + dy) * sourceSide + seed.x + dx];
                weightsOf[dy * mask + dx] = weightsOf[dy * mask + dx] + q * g * u;
            }
        }
    }
    module.inhibitory[k] =
        module.inhibitory[k] +
        q * vCellForSLayerOn(weights, cells, m - 1, seed.y, seed.x, rows, columns);
}

std::vector<Seed> obtainSeeds(int planes) {
    try {
        return std::vector<Seed>(static_cast<size_t>(planes));
    } catch (const std::bad_alloc&) {
        engineMemoryExhausted(NET_MEMORY_MESSAGE, 9);
    }
}

}  // namespace

std::vector<int16_t> buildCategoryMap(int planes, int patterns) {
    std::vector<int16_t> map(static_cast<size_t>(planes), -1);
    if (patterns <= 0) return map;
    const int each = planes / patterns;
    const int extra = planes % patterns;
    int plane = 0;
    for (int pattern = 0; pattern < patterns && plane < planes; ++pattern) {
        const int count = pattern < extra ? each + 1 : each;
        for (int i = 0; i < count; ++i)
            map[plane++] = static_cast<int16_t>(pattern);
    }
    return map;
}

int learnModuleOn(const NetDefinition& definition, Net& weights, const Cells& cells, int m,
                  int category, int patterns, bool keys) {
    if (m < 1 || m > definition.numModules || m > MAX_MODULES) return 0;
    const ModuleStorage& module = weights.modules[m];
    const std::vector<int16_t> map = buildCategoryMap(module.planes, patterns);
    std::vector<Seed> seeds = obtainSeeds(module.planes);
    const PlaneRun planes = planesOf(map, category);
    const int column = definition.sColumn[2 * m - 1];
    const int last = module.sSide - column;
    const float* sCells = cells.s[m];
    for (int y = 0; y <= last; ++y) {
        for (int x = 0; x <= last; ++x) {
            const Winner winner = findWinner(sCells, module.sSide, planes, column, y, x);
            if (winner.plane >= 0 && winner.value > seeds[winner.plane].value) {
                seeds[winner.plane] = {winner.value, static_cast<int16_t>(winner.y),
                                       static_cast<int16_t>(winner.x)};
            }
            if (keys && escapeAmongWaitingKeys()) return 1;
        }
    }
    const float q = definition.q[m];
    bool changed = false;
    for (int k = 0; k < module.planes; ++k) {
        if (seeds[k].value > 0.0f) {
            reinforce(weights, cells, m, k, seeds[k], q);
            changed = true;
        }
    }
    // The sums kept for module m or a later one came from the weights before.
    if (changed && cells.scratch != nullptr && cells.scratch->keptModule >= m) {
        cells.scratch->keptModule = 0;
    }
    return 0;
}

int learnModule(int m) {
    return learnModuleOn(netDefinition, net, netCells(), m, explorerState.currentPattern,
                         trainSet.count, true);
}
