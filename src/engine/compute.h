// The forward pass: the current pattern onto the input layer, then module by module the S-cells
// from the preceding C-layer and the C-cells from the S-layer. The computation polls the
// keyboard between planes; Escape cancels (result 1).
#pragma once

#include <cstdint>

// Copies the current pattern of the set selected by 'Net input' onto the input plane; a pattern
// whose size differs from the input layer's is refused with a message and the plane is kept.
void presentPattern();

// A layer of fewer multiply-adds than this is computed by the calling thread alone: handing it
// to the worker threads (waking them, sharing, waiting) would cost more than the work, which on
// the small nets of the samples is a few microseconds a layer. Tests lower it to share any layer.
extern int64_t parallelLayerTerms;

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
