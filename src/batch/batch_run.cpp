#include "batch/batch_run.h"

#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/start_values.h"
#include "engine/tester_series.h"
#include "engine/work_state.h"
#include "files/netdef_file.h"
#include "files/patterns.h"

namespace {

// The cheap checks of the run (one output plane per train pattern, an input layer of the train
// patterns' size) on the definition `ndf` before start-up builds its net, so that a definition
// the run would refuse takes no time or memory first. A file that cannot be read passes here:
// its reader reports it next.
bool definitionSuitsRun(const std::string& ndf) {
    NetDefinition peeked{};
    if (!peekNetDefinition(ndf, peeked)) return true;
    const NetDefinition kept = netDefinition;
    netDefinition = peeked;
    const bool suits = checkOutputCells() == 0 && checkTrainSizes() == 0;
    netDefinition = kept;
    return suits;
}

}  // namespace

bool startEngine(const StartFiles& files, std::optional<uint32_t> seed) {
    seedRandom(seed ? *seed : startupSeed());
    setEngineStartValues();
    if (!files.input.empty() && loadStartupPatterns(inputSet, files.input) != 0) return false;
    if (!files.train.empty() && loadStartupPatterns(trainSet, files.train) != 0) return false;
    if (!files.ndf.empty()) {
        if (!definitionSuitsRun(files.ndf)) return false;
        if (loadStartupNetDefinition(files.ndf) != 0) return false;
    } else {
        setDefaultStructure();
    }
    resetTesterState();
    return true;
}

int runBatchSeries(int tests, int epochs, const std::string& logName, const std::string& netName) {
    explorerState.epochs = static_cast<int16_t>(epochs);
    testerState.numTests = static_cast<int16_t>(tests);
    RecognitionStats& stats = recognitionStats;
    stats.lastCorrect = stats.lastIncorrect = 0.0f;
    stats.averageCorrect = stats.averageIncorrect = 0.0f;
    stats.bestCorrect = stats.bestIncorrect = 0.0f;
    explorerState.netInput = INPUT_PTT;
    explorerState.currentPattern = 0;
    if (checkTestCommand() != 0) return 1;
    explorerState.statsValid = 1;
    return runTestSeries(logName, netName) != 0 ? 1 : 0;
}
