// The checks made before every run on the net: the output layer has one plane per train
// pattern, and the input layer and the pattern sets have the same size. Each failing check
// shows its message with reportError and stops the action.
#pragma once

#include <cstdint>

#include "files/patterns.h"

// 0 when the last layer has as many planes as there are train patterns; else 1 after the
// output-cells message.
int16_t checkOutputCells();

// The side of the set's patterns: the width of its first pattern. 0 (which matches no input
// layer) for an empty set, and for patterns shorter than they are wide, which cannot fill a
// square input layer of their width.
int firstPatternWidth(const PatternSet& set);

// TRAIN: the input layer has the train patterns' size. 0 when it does, else 1 after the message.
int checkTrainSizes();
// RECOGNIZE with the given 'Net input': for the input set, the input layer and the train
// patterns have the input patterns' size; for the train set, the input layer has the train
// patterns' size. An empty input set recognised as a whole file has nothing to compare and
// passes (the run then scores 0 and 0). 0 when the sizes agree, else 1 after the first message.
int checkRecognizeSizes(int16_t netInput);
// VIEW with the given 'Net input': the input layer has the size of the selected set's patterns.
int checkViewSizes(int16_t netInput);

extern const char* const OUTPUT_CELLS_MESSAGE;
extern const char* const FIELD_INPUT_SIZE_MESSAGE;
extern const char* const FIELD_TRAIN_SIZE_MESSAGE;
extern const char* const INPUT_TRAIN_SIZE_MESSAGE;
// RECOGNIZE of the whole input file when it is not a multiple of the train patterns (the run
// still goes on).
extern const char* const NO_STATISTICS_WARNING;
