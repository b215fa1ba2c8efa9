// The cells one computation writes: the input plane and the S- and C-planes of every module,
// with the working planes of that computation. The window's net holds one such set inside the
// global `net` (netCells); a computation of many patterns at once gives each pattern in flight
// a set of its own (PatternCells), all of them sharing the one net's weights.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/net.h"

// The working planes of one cell set.
struct CellScratch {
    // The inhibition plane of the layer being computed, shared by its planes.
    std::vector<float> inhibition;
    // The r-independent sums of the S-cells of module `keptModule` from its last computation:
    // e [k][y][x] and v [y][x]. The decision's search over r recomputes only what depends on
    // r from them. keptModule is 0 when nothing is kept (no S-layer of the last module computed
    // since the cells or the weights below it last changed).
    std::vector<float> keptExcitation;
    std::vector<float> keptInhibition;
    int keptModule = 0;
};

// Pointers to one cell set, laid out as the net's own cells (net.h): input [y][x] of side
// net.inputSide, s[m] and c[m] [k][y][x] of module m's sides.
struct Cells {
    float* input = nullptr;
    float* s[MAX_MODULES + 1] = {};
    float* c[MAX_MODULES + 1] = {};
    CellScratch* scratch = nullptr;

    // C-plane k of module m (m = 0: the input plane) and S-plane k of module m of `shape`.
    float* cPlane(const Net& shape, int m, int k) const {
        if (m == 0) return input;
        const ModuleStorage& module = shape.modules[m];
        return c[m] + static_cast<size_t>(k) * module.cSide * module.cSide;
    }
    float* sPlane(const Net& shape, int m, int k) const {
        const ModuleStorage& module = shape.modules[m];
        return s[m] + static_cast<size_t>(k) * module.sSide * module.sSide;
    }
};

// The window's cells: those of the global net, with their own scratch.
Cells netCells();

// A cell set of its own, shaped as a net's cells.
class PatternCells {
public:
    PatternCells() = default;
    // Sized (and zeroed) for the cells of `shape`; the kept sums are dropped.
    void shapeFor(const Net& shape);
    Cells cells();
    // Copies every cell and the kept sums into `target`, a set of the same shape.
    void copyTo(const Net& shape, const Cells& target) const;

private:
    std::vector<float> input_;
    std::vector<float> s_[MAX_MODULES + 1];
    std::vector<float> c_[MAX_MODULES + 1];
    CellScratch scratch_;
};

// One cell set of the shape of `weights` for each worker thread, the kernels chosen first: what
// patterns side by side need before the threads take them.
std::vector<PatternCells> cellSetsForThreads(const Net& weights);

// Copies the input plane and the S- and C-cells of modules 1 .. `modules` from one cell set to
// another of the same shape.
void copyCells(const Net& shape, const Cells& from, const Cells& to, int modules);

// Drops the kept sums of the window's cells (their weights or the cells below them changed).
void forgetKeptSums();
