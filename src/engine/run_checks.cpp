/*
 * Checks the net's shape against the loaded pattern sets before a run: the entry at index 2 *
 * numModules of planeNumber against the number of train patterns, and the input field's side
 * against the width of the first pattern of each set involved. Each check returns 0 when the sizes
 * agree, or shows its fixed message through reportEngineError and returns 1. The recognise and
 * view checks choose the sets to compare from the 'Net input' value, and fall back to the train
 * check when that value selects the train set.
 */
#include "engine/run_checks.h"

#include "engine/callbacks.h"
#include "engine/net.h"
#include "engine/work_state.h"

const char* const OUTPUT_CELLS_MESSAGE =
    "The number of the output cells and the number of the train patterns aren't same. Please "
    "correct this error!";
const char* const FIELD_INPUT_SIZE_MESSAGE =
    "The size of the input field and the size of the input patterns aren't same. Please correct "
    "this error!";
const char* const FIELD_TRAIN_SIZE_MESSAGE =
    "The size of the input field and the size of the train patterns aren't same. Please correct "
    "this error!";
const char* const INPUT_TRAIN_SIZE_MESSAGE =
    "The size of the input pattern and the size of the train patterns aren't same. Please "
    "correct this error!";
const char* const NO_STATISTICS_WARNING =
    "WARNING: You won't get the recognition statistics because the number of the input patterns "
    "isn't divisible by the number of the train patterns.";

namespace {

bool selectsInputSet(int16_t netInput) {
    // The input set is chosen by any value for which netInputSelectsTrainSet is false.
    return !netInputSelectsTrainSet(netInput);
}

int inputFieldSize() {
    // Entry 0 of planeSize is the side the input patterns are compared with.
    return netDefinition.planeSize[0];
}

// Shows `message` and returns 1.
int refuse(const char* message) {
    reportEngineError(message);
    return 1;
}

}  // namespace

int16_t checkOutputCells() {
    if (netDefinition.planeNumber[2 * netDefinition.numModules] == trainSet.count) return 0;
    return static_cast<int16_t>(refuse(OUTPUT_CELLS_MESSAGE));
}

int firstPatternWidth(const PatternSet& set) {
    // A pattern shorter than it is wide ends before the square input layer is filled; a taller
    // one fills it with its top rows.
    if (set.count == 0 || set.patterns[0].height < set.patterns[0].width) return 0;
    return set.patterns[0].width;
}

int checkTrainSizes() {
    if (inputFieldSize() != firstPatternWidth(trainSet)) return refuse(FIELD_TRAIN_SIZE_MESSAGE);
    return 0;
}

int checkRecognizeSizes(int16_t netInput) {
    if (!selectsInputSet(netInput)) return checkTrainSizes();
    // An empty input set used as the whole file passes without any size comparison.
    if (netInput == INPUT_FILE && inputSet.count == 0) return 0;
    const int inputWidth = firstPatternWidth(inputSet);
    if (inputFieldSize() != inputWidth) return refuse(FIELD_INPUT_SIZE_MESSAGE);
    // The field is compared with the input patterns first, so that mismatch is the one reported
    // when both sizes differ.
    if (firstPatternWidth(trainSet) != inputWidth) return refuse(INPUT_TRAIN_SIZE_MESSAGE);
    return 0;
}

int checkViewSizes(int16_t netInput) {
    if (!selectsInputSet(netInput)) return checkTrainSizes();
    // Viewing compares only the field with the input patterns; the train patterns' size is not
    // checked.
    if (inputFieldSize() != firstPatternWidth(inputSet)) return refuse(FIELD_INPUT_SIZE_MESSAGE);
    return 0;
}
