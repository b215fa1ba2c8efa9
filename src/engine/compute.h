// The forward pass: a pattern onto the input layer, then module by module the S-cells from the
// preceding C-layer and the C-cells from the S-layer.
//
// The computation works on values: it takes the definition (r, alpha, the C-masks), the net
// whose weights it uses (`weights`: its dimensions, excitatory and inhibitory weights; its own
// cells are not read unless `cells` are they) and the cells it computes into (cells.h), so
// several cell sets can share one set of weights. The functions without those arguments are the
// window's: they pass the global definition, net and cells, honour the listing switches and look
// at the keyboard once for every plane (Escape cancels: result 1).
//
// A layer's planes are computed together by the threads; the keyboard is looked at for each of
// them first, in order, and an Escape at plane k's look leaves only planes 0 .. k computed: the
// cells and the number of looks are those of a plane-by-plane computation that looks after each
// plane. With an active listing the planes go one at a time, each listed and paused after.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/cells.h"
#include "engine/net.h"

struct Pattern;

// What a computation does besides its cells.
struct PassControl {
    bool listings = false;  // write the S- and C-plane listings when they are active, with pauses
    bool keys = false;      // look at the keyboard once for every plane; Escape cancels
    int threads = 1;        // threads that may share a layer (large layers only)
};

// A layer of fewer multiply-adds than this is computed by the calling thread alone: handing it
// to the worker threads (waking them, sharing, waiting) would cost more than the work, which on
// the small nets of the samples is a few microseconds a layer. Tests lower it to share any layer.
extern int64_t parallelLayerTerms;

// ---------------------------------------------------------------- on values
// Cell y * s + x of the input plane (side s = weights.inputSide) becomes 1 where the pattern's
// cell (x, y) is set and 0 where it is clear; false (plane kept) when the pattern's width is not
// s or it has fewer rows.
bool presentPatternTo(const Pattern& pattern, const Net& weights, const Cells& cells);
// One layer of module m with selectivity r (the S-layer) or alpha of `definition` (the
// C-layer); 1 when cancelled (control.keys or a listing pause), else 0. The S-layer keeps its
// sums for the decision when m is the last module of `definition`.
int computeSLayerOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                    float r, const PassControl& control);
int computeCLayerOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                    const PassControl& control);
// Both layers of module m with r = definition.r[m]; 1 when cancelled (the listing switches are
// then resumed when control.listings).
int computeModuleOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                    const PassControl& control);
// Module m again with selectivity r, from the S-cells' sums kept by its last computation (only
// h, the S-cells' output and the C-layer depend on r): the same bits as computeModuleOn with
// that r. Computes the sums first when none are kept for m. 1 when cancelled.
int recomputeModuleWithR(const NetDefinition& definition, const Net& weights, const Cells& cells,
                         int m, float r, const PassControl& control);

// The inhibitory input v of an S-cell of module m + 1 whose window in the C-layer of module m
// (m = 0: the input layer) of `cells` starts at (y, x) with R rows and Q columns.
float vCellForSLayerOn(const Net& weights, const Cells& cells, int m, int y, int x, int rows,
                       int columns);

// Computes many patterns side by side with one shared net: each pattern of `patterns` is put in
// a cell set of its own (one per thread) and computed through modules 1 .. upTo, then
// done(p, cells) is called on the thread that computed it. The threads (workerThreads) take
// whole patterns, in order, from a shared counter as they come free. A pattern that does not fit
// the input layer is left out (done is not called for it).
void computePatternsSideBySide(const NetDefinition& definition, const Net& weights,
                               std::span<const Pattern> patterns, int upTo,
                               const std::function<void(int p, const Cells& cells)>& done);

// ---------------------------------------------------------------- the window's
// Copies the current pattern of the set selected by 'Net input' onto the input plane; a pattern
// whose size differs from the input layer's is refused with a message and the plane is kept.
void presentPattern();

// One layer of module m; 1 when the user cancelled, else 0. They also write the S-plane and
// C-plane listings when those are active.
int computeSLayer(int m);
int computeCLayer(int m);
// computeSLayer, then computeCLayer; on cancellation the listing switches are resumed.
int computeModule(int m);

// The inhibitory input v of an S-cell of module m + 1 whose window in the C-layer of module m
// (m = 0: the input layer) starts at (y, x) with R rows and Q columns.
float vCellForSLayer(int m, int y, int x, int rows, int columns);
// The inhibitory input of a C-cell of module m for the window of its S-layer at (y, x) with R
// rows and Q columns.
float vCellForCLayer(int m, int y, int x, int rows, int columns);

// The control of the window's computations: listings and keys, the worker threads.
PassControl windowPassControl();
