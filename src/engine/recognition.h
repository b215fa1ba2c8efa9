// Reading the output layer: the identification of each recognised pattern, the search for a
// value of the last module's r that leaves exactly one output active, and the scoring of a run.
#pragma once

#include <cstdint>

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

// Scores a completed run over the n patterns of the selected set against the train patterns:
// the counts, the tally and the Last percentages (all 0 when n is not a multiple of the number
// of train patterns, or when n is 0).
void scoreRecognition(int n);
