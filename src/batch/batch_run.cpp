/*
 * Starts the engine for batch use and runs a Tester series without the window, turning each
 * refusal into a message that gives the numbers behind it. startEngine seeds the random generator,
 * sets the engine's start values, loads the input and train patterns, then the net definition or
 * the default structure, and resets the Tester state; runBatchSeries relies on this. Before a
 * definition is loaded, its structure is peeked and swapped into netDefinition for a moment, so
 * the checks that read the global can test it against the train set loaded just before.
 */
#include "batch/batch_run.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/callbacks.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/start_values.h"
#include "engine/tester_series.h"
#include "engine/work_state.h"
#include "files/netdef_file.h"
#include "files/patterns.h"
#include "files/text_io.h"

namespace {

// The cheap checks of the run (one output plane per train pattern, an input layer of the train
// patterns' size) on the definition `ndf` before start-up builds its net, so that a definition
// the run would refuse takes no time or memory first. A file that cannot be read passes here:
// its reader reports it next.
bool definitionSuitsRun(const std::string& ndf, const std::string& train) {
    // An unreadable definition passes here; loadStartupNetDefinition reports it afterwards.
    NetDefinition peeked{};
    if (!peekNetDefinition(ndf, peeked)) return true;
    // outputCellsMatch and trainSizesMatch read the global netDefinition, so the peeked one stands
    // in for them and the previous one is put back whatever the result.
    const NetDefinition kept = netDefinition;
    netDefinition = peeked;
    const bool suits = outputCellsMatch(ndf, train) && trainSizesMatch(ndf, train);
    netDefinition = kept;
    return suits;
}

// (layer + 1) / 2 numbers the modules: 1 gives Us1, 2 gives Uc1, 3 gives Us2, 4 gives Uc2.
std::string layerName(int layer) {
    if (layer == 0) return "U0";
    return std::string(layer % 2 == 1 ? "Us" : "Uc") + std::to_string((layer + 1) / 2);
}

// After the reader refused the definition `ndf` as a reading error: which value of its structure
// lies outside the ranges, and the range, as a line of its own. Nothing when the structure is
// within them (the fault is elsewhere: a number missing or malformed).
void explainDefinitionRefusal(const std::string& ndf) {
    // The file is read again from its start; a missing or malformed number ends the explanation
    // without a message.
    NumberFile file(ndf);
    if (!file.isOpen()) return;
    int16_t modules = 0;
    if (!readInteger(file.reader, modules)) return;
    if (modules < MIN_MODULES || modules > MAX_MODULES) {
        reportEngineError("(" + ndf + ": " + std::to_string(modules) + " modules; a net has " +
                          std::to_string(MIN_MODULES) + " to " + std::to_string(MAX_MODULES) + ")");
        return;
    }
    // Plane counts are kept per layer so each C-layer can be compared with the S-layer read just
    // before it.
    int16_t planes[MAX_LAYERS] = {};
    // Layers 0 .. 2 * modules: 3 modules give 7 triples of plane number, size and mask.
    for (int layer = 0; layer <= 2 * modules; ++layer) {
        int16_t size = 0, mask = 0;
        if (!readInteger(file.reader, planes[layer]) || !readInteger(file.reader, size) ||
            !readInteger(file.reader, mask)) {
            return;
        }
        const std::string where = "(" + ndf + ": layer " + layerName(layer) + " has ";
        // Only the first value that breaks a range is reported, checked in this order within a
        // layer and layer by layer.
        if (layer == 0 && planes[0] != 1) {
            reportEngineError(where + std::to_string(planes[0]) +
                              " planes; the input layer has 1)");
            return;
        }
        if (planes[layer] < 1 || planes[layer] > MAX_PLANES) {
            reportEngineError(where + std::to_string(planes[layer]) + " planes; a layer has 1 to " +
                              std::to_string(MAX_PLANES) + ")");
            return;
        }
        if (size < 1 || size > MAX_PLANE_SIZE) {
            reportEngineError(where + "planes of side " + std::to_string(size) +
                              "; a side is 1 to " + std::to_string(MAX_PLANE_SIZE) + ")");
            return;
        }
        if (mask < 1 || mask > MAX_MASK_SIZE) {
            reportEngineError(where + "masks of side " + std::to_string(mask) +
                              "; a mask side is 1 to " + std::to_string(MAX_MASK_SIZE) + ")");
            return;
        }
        // An even layer above 0 is a C-layer; layer 4 (Uc2) must have as many planes as layer 3
        // (Us2).
        if (layer % 2 == 0 && layer > 0 && planes[layer] != planes[layer - 1]) {
            reportEngineError(where + std::to_string(planes[layer]) + " planes and " +
                              layerName(layer - 1) + " " + std::to_string(planes[layer - 1]) +
                              "; the S- and C-layer of a module have as many)");
            return;
        }
    }
}

// After a pattern file was refused: when it holds more patterns than a set, how many, and where
// sets of any size are read.
void explainPatternRefusal(const std::string& fileName) {
    std::FILE* file = openFileForReading(fileName);
    if (file == nullptr) return;
    uint8_t header[PATTERN_HEADER_BYTES];
    const bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    // A short header or one that does not begin with 'p', 't', 't' gets no explanation.
    if (!whole || header[0] != 'p' || header[1] != 't' || header[2] != 't') return;
    // The count is little-endian in bytes 5 and 6: byte 5 = 44 and byte 6 = 1 give 1 * 256 + 44 =
    // 300.
    const int count = header[6] * 256 + header[5];
    // A count within MAX_PATTERNS means the file was refused for another reason, which this does
    // not explain.
    if (count <= MAX_PATTERNS) return;
    reportEngineError("(" + fileName + " holds " + std::to_string(count) +
                      " patterns; dorv-batch evaluate and sweep --validate read files of any "
                      "size)");
}

// The run's set checks of TEST in dorv-batch's words: the program's message, then the numbers.
bool seriesSetsFit() {
    const int field = netDefinition.planeSize[0];
    const int trainWidth = firstPatternWidth(trainSet);
    const int inputWidth = firstPatternWidth(inputSet);
    // The size message applies only when the net's field matches the train patterns but the input
    // patterns differ; for an empty input set, a width of 0 is reported.
    if (field == trainWidth && trainWidth != inputWidth) {
        reportEngineError(std::string(INPUT_TRAIN_SIZE_MESSAGE) + " (input patterns " +
                          std::to_string(inputSet.count > 0 ? inputSet.patterns[0].width : 0) +
                          " cells wide, train patterns " + std::to_string(trainWidth) + ")");
        return false;
    }
    // 30 input patterns with 10 train patterns pass; 25 with 10 fail. An empty train set fails
    // before the modulo, which would otherwise divide by zero.
    if (trainSet.count == 0 || inputSet.count % trainSet.count != 0) {
        reportEngineError(std::string(NOT_DIVISIBLE_MESSAGE) + " (" +
                          std::to_string(inputSet.count) + " input patterns, " +
                          std::to_string(trainSet.count) + " train patterns)");
        return false;
    }
    return true;
}

}  // namespace

bool startEngine(const StartFiles& files, std::optional<uint32_t> seed) {
    // An explicit seed takes the place of the start-up seed.
    seedRandom(seed ? *seed : startupSeed());
    setEngineStartValues();
    // Input first, then train; an empty name skips its set, and the first refused file stops the
    // start.
    for (const auto& [set, name] :
         {std::pair<PatternSet*, const std::string*>{&inputSet, &files.input},
          {&trainSet, &files.train}}) {
        if (!name->empty() && loadStartupPatterns(*set, *name) != 0) {
            explainPatternRefusal(*name);
            return false;
        }
    }
    if (!files.ndf.empty()) {
        // The pattern loop above has already filled trainSet, which this check compares against.
        if (!definitionSuitsRun(files.ndf, files.train)) return false;
        if (loadStartupNetDefinition(files.ndf) != 0) {
            explainDefinitionRefusal(files.ndf);
            return false;
        }
    } else {
        // Without a definition file, the net takes the default structure.
        setDefaultStructure();
    }
    resetTesterState();
    return true;
}

int runBatchSeries(int tests, int epochs, const std::string& logName, const std::string& netName) {
    // Narrowed to int16_t, the width of the work-state fields.
    explorerState.epochs = static_cast<int16_t>(epochs);
    testerState.numTests = static_cast<int16_t>(tests);
    RecognitionStats& stats = recognitionStats;
    // All six statistics are zeroed, as on entry to the Tester.
    stats.lastCorrect = stats.lastIncorrect = 0.0f;
    stats.averageCorrect = stats.averageIncorrect = 0.0f;
    stats.bestCorrect = stats.bestIncorrect = 0.0f;
    explorerState.netInput = INPUT_PTT;
    explorerState.currentPattern = 0;
    // The set checks with their numbers run only when checkOutputCells returns 0; either way,
    // checkTestCommand runs next and can still refuse.
    if (checkOutputCells() == 0 && !seriesSetsFit()) return 1;
    if (checkTestCommand() != 0) return 1;
    explorerState.statsValid = 1;
    // Any nonzero result from the series becomes exit status 1.
    return runTestSeries(logName, netName) != 0 ? 1 : 0;
}

bool outputCellsMatch(const std::string& netName, const std::string& trainName) {
    // The last layer's plane count must equal the number of train patterns: 10 train patterns need
    // 10 output planes.
    const int planes = netDefinition.planeNumber[2 * netDefinition.numModules];
    if (planes == trainSet.count) return true;
    reportEngineError(std::string(OUTPUT_CELLS_MESSAGE) + " (the last layer of " + netName +
                      " has " + std::to_string(planes) + " planes; " + trainName + " holds " +
                      std::to_string(trainSet.count) + " train patterns)");
    return false;
}

bool trainSizesMatch(const std::string& netName, const std::string& trainName) {
    const int field = netDefinition.planeSize[0];
    // The input layer is field x field cells; only the first train pattern's width is compared
    // with it.
    if (field == firstPatternWidth(trainSet)) return true;
    const Pattern& first = trainSet.patterns[0];
    // The message gives both dimensions of the first train pattern, or "no patterns" when the set
    // is empty.
    const std::string size = trainSet.count == 0
                                 ? "no patterns"
                                 : "patterns of " + std::to_string(first.width) + " x " +
                                       std::to_string(first.height) + " cells";
    reportEngineError(std::string(FIELD_TRAIN_SIZE_MESSAGE) + " (" + trainName + ": " + size +
                      "; the input layer of " + netName + ": " + std::to_string(field) + " x " +
                      std::to_string(field) + ")");
    return false;
}
