#include "engine/tester_series.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "engine/callbacks.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/run_clock.h"
#include "engine/runs.h"
#include "engine/work_state.h"
#include "files/logbook.h"
#include "files/net_file.h"
#include "files/patterns.h"

const char* const NOT_DIVISIBLE_MESSAGE =
    "The number of the input patterns is not divisible by the number of the train patterns. The "
    "recognition statistics won't be correct.";

namespace {

// Opens the logbook for one block; reports a logbook that cannot be opened.
bool openSeriesLog(TextStream& log, const std::string& logName) {
    if (openLogbook(log, logName)) return true;
    reportFileError(FILE_CANNOT_OPEN, logName);
    return false;
}

// Closes the logbook after a block; reports a block that could not be written.
bool closeSeriesLog(TextStream& log, const std::string& logName) {
    if (closeLogbook(log)) return true;
    reportFileError(FILE_WRITE_ERROR, logName);
    return false;
}

// Running totals of a series.
struct SeriesTotals {
    int32_t correct = 0;    // A: correct answers of all finished tests
    int32_t incorrect = 0;  // B: wrong answers
};

void startSeriesStatistics(int inputs) {
    RecognitionStats& s = recognitionStats;
    for (int i = 0; i < inputs && i < IDENTIFICATION_COUNT; ++i)
        s.correctTally[i] = 0;
    s.lastCorrect = s.lastIncorrect = 0.0f;
    s.averageCorrect = s.averageIncorrect = 0.0f;
    s.bestCorrect = s.bestIncorrect = 0.0f;
    reportRunProgress(SERIES_STATISTICS);
}

void updateAverages(SeriesTotals& totals, int inputs, int tests) {
    RecognitionStats& s = recognitionStats;
    totals.correct += s.correctCount;
    totals.incorrect += s.incorrectCount;
    const float answers = static_cast<float>(inputs * tests);
    // An empty input set has no answers to average.
    s.averageCorrect = inputs > 0 ? static_cast<float>(totals.correct) / answers * 100.0f : 0.0f;
    s.averageIncorrect =
        inputs > 0 ? static_cast<float>(totals.incorrect) / answers * 100.0f : 0.0f;
}

// Trains and recognises once; false when the user cancelled.
bool runOneTest() {
    explorerState.netInput = TRAIN_FILE;
    if (trainNet() != 0) return false;
    explorerState.netInput = INPUT_FILE;
    return recogniseFile() == 0;
}

// Appends the test's line; a new best test also replaces the best net. False when the logbook
// could not take the line; `netFailed` is set when the best net could not be saved.
bool recordTest(const LogLayout& layout, const std::string& logName, const std::string& netName,
                bool& netFailed) {
    RecognitionStats& s = recognitionStats;
    TextStream log;
    if (!openSeriesLog(log, logName)) return false;
    const char mark = testMark(s.lastCorrect, s.lastIncorrect, s.bestCorrect, s.bestIncorrect);
    writeTestLine(log, layout, testerState.currentTest, identifications, s.lastCorrect,
                  s.lastIncorrect, mark);
    const bool written = closeSeriesLog(log, logName);
    if (mark == '*') {
        s.bestCorrect = s.lastCorrect;
        s.bestIncorrect = s.lastIncorrect;
        if (writeNet(netName) != 0) netFailed = true;
    }
    return written;
}

// After the first test: the whole series is estimated from it.
void estimateSeries() {
    estimatedRunSeconds = seriesEstimateSeconds(elapsedHundredths(runStartTicks, readClockTicks()),
                                                testerState.numTests);
    reportRunProgress(RUN_ESTIMATE);
}

// Writes the summary of the finished tests into the open logbook and closes it; false when it
// could not be written.
bool writeSummary(TextStream& log, const LogLayout& layout, const std::string& logName,
                  int32_t seriesStart, int32_t seriesEnd) {
    const RecognitionStats& s = recognitionStats;
    writeSeriesSummary(log, layout,
                       {s.correctTally, testerState.currentTest, s.averageCorrect,
                        s.averageIncorrect, s.bestCorrect, formatDuration(seriesStart, seriesEnd)});
    return closeSeriesLog(log, logName);
}

}  // namespace

int checkTesterSizes() {
    const int trainWidth = firstPatternWidth(trainSet);
    if (netDefinition.planeSize[0] != trainWidth) {
        reportEngineError(FIELD_TRAIN_SIZE_MESSAGE);
        return 0;
    }
    if (trainWidth != firstPatternWidth(inputSet)) {
        reportEngineError(INPUT_TRAIN_SIZE_MESSAGE);
        return 0;
    }
    return 1;
}

int checkTestCommand() {
    discardWaitingKeys();
    if (checkOutputCells() != 0 || checkTesterSizes() == 0) return 1;
    if (trainSet.count == 0 || inputSet.count % trainSet.count != 0) {
        reportEngineError(NOT_DIVISIBLE_MESSAGE);
        return 1;
    }
    return 0;
}

int testCommand() {
    if (checkTestCommand() != 0) return 1;
    explorerState.statsValid = 1;
    runTests();
    return 0;
}

void runTests() {
    runTestSeries(testerState.logFileName, testerState.netFileName);
}

int runTestSeries(const std::string& logName, const std::string& netName) {
    const LogLayout layout = logLayout(trainSet.count, inputSet.count);
    TextStream log;
    if (!openSeriesLog(log, logName)) return 1;
    // The logbook names the network by its file's bare name, wherever the file is written.
    const std::string networkName = std::filesystem::path(netName).filename().string();
    writeSeriesHeader(log, layout, networkName, trainSet.fileName, inputSet.fileName);
    if (!closeSeriesLog(log, logName)) return 1;
    startSeriesStatistics(layout.inputs);
    SeriesTotals totals;

    const int32_t seriesStart = calendarSeconds32();
    testerRunning = true;
    reportRunProgress(SERIES_OPENS);
    runStartSeconds = calendarSeconds32();
    runStartTicks = readClockTicks();
    estimatedRunSeconds = 0;
    bool logFailed = false;
    bool netFailed = false;
    for (testerState.currentTest = 1; testerState.currentTest <= testerState.numTests;
         ++testerState.currentTest) {
        reportRunProgress(SERIES_TEST, testerState.currentTest);
        if (!runOneTest()) break;
        updateAverages(totals, layout.inputs, testerState.currentTest);
        if (!recordTest(layout, logName, netName, netFailed)) {
            logFailed = true;
            break;
        }
        reportRunProgress(SERIES_STATISTICS);
        if (testerState.currentTest == 1) estimateSeries();
    }
    testerRunning = false;
    reportRunProgress(SERIES_CLOSES);

    testerState.currentTest -= 1;  // the finished tests
    if (testerState.currentTest == 0) return logFailed || netFailed ? 1 : 0;
    const int32_t seriesEnd = calendarSeconds32();
    TextStream summaryLog;
    if (!openSeriesLog(summaryLog, logName)) {
        // No summary: the tests box keeps what it showed.
        testerState.currentTest = 0;
        return 1;
    }
    if (!writeSummary(summaryLog, layout, logName, seriesStart, seriesEnd)) logFailed = true;
    testerState.currentTest = 0;
    reportRunProgress(SERIES_TESTS_BOX);
    return logFailed || netFailed ? 1 : 0;
}

int32_t seriesEstimateSeconds(int32_t firstTestHundredths, int tests) {
    // Whole seconds, fractions dropped, plus one. Hours per test times hundreds of tests exceed
    // 32 bits in hundredths, so the product is taken in 64 bits; a figure that still does not
    // fit stays at the largest one instead of wrapping.
    const int64_t seconds = int64_t{firstTestHundredths} * tests / 100 + 1;
    return static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX));
}

char testMark(float lastCorrect, float lastIncorrect, float bestCorrect, float bestIncorrect) {
    if (lastCorrect > bestCorrect) return '*';
    if (lastCorrect < bestCorrect) return ' ';
    return lastIncorrect < bestIncorrect ? '*' : '=';
}
