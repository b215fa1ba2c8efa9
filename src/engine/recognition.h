// Reading the output layer: the identification of each recognised pattern, the search for a
// value of the last module's r that leaves exactly one output active, and the scoring of a run.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/cells.h"
#include "engine/compute.h"
#include "engine/net.h"

struct Pattern;

// The answer for one pattern: the index (0 or more) of the single active output plane, or
// NONE / SEVERAL.
using Identification = int16_t;
inline constexpr Identification NONE = -1;
inline constexpr Identification SEVERAL = -2;

constexpr int IDENTIFICATION_COUNT = 100;  // one per pattern index

// The figures of the last scored run and of the Tester.
struct RecognitionStats {
    float lastCorrect;                           // Last +, percent
    float lastIncorrect;                         // Last -, percent
    float averageCorrect;                        // Average + (Tester)
    float averageIncorrect;                      // Average - (Tester)
    float bestCorrect;                           // Best + (Tester)
    float bestIncorrect;                         // Best - (Tester)
    int16_t correctCount;                        // correct patterns of the last scored run
    int16_t incorrectCount;                      // incorrect patterns of the last scored run
    int16_t correctTally[IDENTIFICATION_COUNT];  // times pattern i was recognised correctly
};

extern Identification identifications[IDENTIFICATION_COUNT];
extern RecognitionStats recognitionStats;

// Sets every identification to NONE.
void clearIdentifications();
// Zeroes the six percentages, the counts and the tally (start-up).
void resetRecognitionStats();

struct ActiveOutputs {
    int count;  // C-planes of the current module whose first cell is greater than 0
    int last;   // index of the last such plane (meaningful when count > 0)
};
// Counts the active output planes of the current module ('Current module').
ActiveOutputs countActiveOutputs();

// Decides the current pattern from the output of the current module, searching that module's r
// as far as the decision parameter allows, and stores the identification of the current
// pattern index. Returns 1 when finished and 0 when the user cancelled a recomputation (nothing
// stored, r restored); `rUsed` receives the last r tried, with which the module's cells were
// left computed.
int decide(float& rUsed);
// The recomputation of a module that decide runs after changing its r (computeModule; tests put
// a stand-in here to follow the search).
extern int (*decideRecompute)(int m);

// ---------------------------------------------------------------- on values
// The active output planes of module m in `cells` (as countActiveOutputs).
ActiveOutputs countActiveOutputsOn(const Net& weights, const Cells& cells, int m);

// What a decision ends with.
struct Decision {
    bool finished = true;          // false: cancelled in a recomputation (nothing decided)
    Identification answer = NONE;  // the single active output, NONE or SEVERAL
    float r = 0.0f;                // the last r tried; module m's cells hold its computation
    int tries = 0;                 // recomputations of the module (values of r tried)
};
// The decision of module m of `cells` (which hold the forward pass up to m) with r0 =
// definition.r[m] and the decision parameter of `definition`: the search of decide. Each r tried
// recomputes only h, the S-cells' output and the C-layer from the S-cells' sums kept by the
// forward pass (recomputeModuleWithR), to the same bits as a full recomputation.
Decision decideOn(const NetDefinition& definition, const Net& weights, const Cells& cells, int m,
                  const PassControl& control);

// ---------------------------------------------------------------- patterns side by side
// Recognition of many patterns with one shared net:
//
//   RecognitionResults results;
//   recognisePatterns(netDefinition, net, std::span(inputSet.patterns).first(inputSet.count),
//                     results);
//   results.answers[p]   the answer for pattern p: its output index, NONE or SEVERAL (as decide
//                        stores it)
//   results.rUsed[p]     the r of the last module the decision ended with
//   results.tries[p]     the values of r it tried (recomputations of the last module)
//   results.output(p)    the last C-layer's cells [k][y][x] (outputCells floats) as the decision
//                        left them (computed with rUsed[p])
//
// Each pattern is computed in a cell set of its own (one per thread): present it, compute
// modules 1 .. N, decide module N with the definition's r and decision parameter. The threads
// (workerThreads) take whole patterns, in order, from a shared counter as they come free, each
// pattern on one thread, so the results are the same bits in the same order whatever the number
// of threads, and the same as the window's sequential recognition of each pattern.
struct RecognitionResults {
    int outputCells = 0;                  // cells of the last C-layer
    int completed = 0;                    // patterns 0 .. completed - 1 were recognised
    std::vector<Identification> answers;  // per pattern
    std::vector<float> rUsed;             // per pattern
    std::vector<int16_t> tries;           // per pattern: the values of r the decision tried
    std::vector<float> outputs;           // per pattern, outputCells values each
    std::vector<uint8_t> done;            // per pattern: 1 once its results are in

    const float* output(int p) const {
        return outputs.data() + static_cast<size_t>(p) * static_cast<size_t>(outputCells);
    }
};

struct SideBySideOptions {
    // Called by the calling thread between the patterns it recognises and at the end; true stops
    // the run (no pattern starts after it; those started finish). May read `done` through
    // patternDone.
    std::function<bool()> between;
    // When set, receives the cells (and kept sums) of the last pattern of the span once it is
    // recognised: a cell set of the weights' shape (the window's netCells, for the screens).
    const Cells* lastCellsInto = nullptr;
};

// Recognises every pattern of `patterns` (their width must equal the input layer's side and
// their height be at least that; a pattern that does not fit gets NONE, r0 and zero outputs).
// Returns 1 when `between` stopped the run (results.completed tells how far the patterns in
// order were finished), else 0.
int recognisePatterns(const NetDefinition& definition, const Net& weights,
                      std::span<const Pattern> patterns, RecognitionResults& results,
                      const SideBySideOptions& options = {});
// True once pattern p's results are in (readable from `between` while the run goes on).
bool patternDone(const RecognitionResults& results, int p);

// Scores a completed run over the n patterns of the selected set against the train patterns:
// the counts, the tally and the Last percentages (all 0 when n is not a multiple of the number
// of train patterns, or when n is 0).
void scoreRecognition(int n);
