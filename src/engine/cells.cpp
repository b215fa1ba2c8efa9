// Cell sets: the window's (inside the global net) and sets of their own.
#include "engine/cells.h"

#include <algorithm>

#include "engine/kernels.h"
#include "engine/parallel.h"

namespace {

// Scratch for the window's cells, kept outside the global net. Every netCells result points at
// this one object, so the kept sums last between calls.
CellScratch netScratch;

}  // namespace

// The pointers are taken again on each call, so a result stays valid only while the net's vectors
// are not resized.
Cells netCells() {
    Cells cells;
    cells.input = net.input.data();
    for (int m = 1; m <= MAX_MODULES; ++m) {
        cells.s[m] = net.modules[m].sCells.data();
        cells.c[m] = net.modules[m].cCells.data();
    }
    cells.scratch = &netScratch;
    return cells;
}

void forgetKeptSums() {
    // Zero marks that nothing is kept. The sum vectors stay allocated so they can be reused.
    netScratch.keptModule = 0;
}

void PatternCells::shapeFor(const Net& shape) {
    input_.assign(shape.input.size(), 0.0f);
    for (int m = 1; m <= MAX_MODULES; ++m) {
        s_[m].assign(shape.modules[m].sCells.size(), 0.0f);
        c_[m].assign(shape.modules[m].cCells.size(), 0.0f);
    }
    scratch_.keptModule = 0;
}

Cells PatternCells::cells() {
    Cells cells;
    cells.input = input_.data();
    for (int m = 1; m <= MAX_MODULES; ++m) {
        cells.s[m] = s_[m].data();
        cells.c[m] = c_[m].data();
    }
    cells.scratch = &scratch_;
    return cells;
}

void PatternCells::copyTo(const Net& shape, const Cells& target) const {
    std::copy(input_.begin(), input_.end(), target.input);
    for (int m = 1; m <= MAX_MODULES; ++m) {
        // A module whose size differs from the target shape is skipped, and its target cells stay
        // as they were. The input plane is copied without this check.
        if (shape.modules[m].sCells.size() != s_[m].size()) continue;
        std::copy(s_[m].begin(), s_[m].end(), target.s[m]);
        std::copy(c_[m].begin(), c_[m].end(), target.c[m]);
    }
    // The kept sums go along too, so the target can run the search over r without recomputing the
    // S-layer.
    CellScratch& kept = *target.scratch;
    kept.keptModule = scratch_.keptModule;
    kept.keptExcitation = scratch_.keptExcitation;
    kept.keptInhibition = scratch_.keptInhibition;
}

void copyCells(const Net& shape, const Cells& from, const Cells& to, int modules) {
    // The counts come from shape, not from the source, so both sets must hold at least that many
    // cells.
    std::copy_n(from.input, shape.input.size(), to.input);
    for (int m = 1; m <= modules && m <= MAX_MODULES; ++m) {
        std::copy_n(from.s[m], shape.modules[m].sCells.size(), to.s[m]);
        std::copy_n(from.c[m], shape.modules[m].cCells.size(), to.c[m]);
    }
}

std::vector<PatternCells> cellSetsForThreads(const Net& weights) {
    vectorSetInUse();  // the kernels chosen before the threads call them
    // One set per worker thread. computePatternsSideBySide later picks a set by the thread's
    // worker index.
    std::vector<PatternCells> sets(static_cast<size_t>(workerThreads()));
    for (PatternCells& set : sets)
        set.shapeFor(weights);
    return sets;
}
