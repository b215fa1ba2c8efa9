// The Tester's series in the program itself: the mark rule, TEST's refusals, the size checks of
// the runs, a series cancelled in its first test and a logbook that cannot be opened.
#include <gtest/gtest.h>

#include "app/window_callbacks.h"
#include "app/workmode.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/runs.h"
#include "engine/tester_series.h"
#include "files/file_support.h"
#include "platform/script.h"

namespace {

const std::string FIXTURES = DORV_FIXTURE_DIR;

// Loads `count` patterns of `width` x `height` (all cells set) into `set`.
void loadPatterns(PatternSet& set, int width, int height, int count) {
    const std::filesystem::path path = filetest::scratchDir() / "P.PTT";
    const int bytes = patternBytes(width, height);
    filetest::writeBytes(
        path, filetest::patternFile(width, height, count, std::string(bytes * count, '\xFF')));
    ASSERT_EQ(readPatternFile(set, path.string()), 0);
}

// The default structure (8 x 8 input, three outputs) with the fixture's train and input files.
void startWithFixtures() {
    filetest::resetProgramState(2);
    ASSERT_EQ(readPatternFile(inputSet, FIXTURES + "/threei.ptt"), 0);
    ASSERT_EQ(readPatternFile(trainSet, FIXTURES + "/three.ptt"), 0);
}

// What `check` returned and wrote on standard error.
template <typename Check>
std::pair<int, std::string> checked(Check check) {
    ::testing::internal::CaptureStderr();
    const int result = check();
    return {result, ::testing::internal::GetCapturedStderr()};
}

}  // namespace

TEST(TesterSeries, MarkComparesLastWithBest) {
    const struct {
        float lastCorrect, lastIncorrect, bestCorrect, bestIncorrect;
        char mark;
    } cases[] = {
        {80, 5, 80, 10, '*'},  // as many correct, fewer wrong
        {80, 10, 80, 10, '='}, {80, 20, 80, 10, '='}, {90, 10, 80, 0, '*'},
        {70, 0, 80, 10, ' '},  {0, 0, 0, 0, '='},  // a first test with nothing correct saves no net
        {0, 50, 0, 0, '='},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testMark(c.lastCorrect, c.lastIncorrect, c.bestCorrect, c.bestIncorrect), c.mark)
            << c.lastCorrect << " " << c.lastIncorrect;
    }
}

TEST(TesterSeries, EstimateFromTheFirstTest) {
    EXPECT_EQ(seriesEstimateSeconds(439, 1), 5);   // 4.39 s: fractions dropped, plus one
    EXPECT_EQ(seriesEstimateSeconds(439, 3), 14);  // 13.17 s
    EXPECT_EQ(seriesEstimateSeconds(0, 3), 1);
    // Seven hours a test, 999 tests: beyond 32 bits in hundredths, yet no wrap to a negative time.
    EXPECT_EQ(seriesEstimateSeconds(2520000, 999), 25174801);
    EXPECT_EQ(seriesEstimateSeconds(8639999, 999), 86313591);
}

TEST(TesterSeries, TestRefusesWhatCannotBeScored) {
    const std::string fieldTrain = std::string(FIELD_TRAIN_SIZE_MESSAGE) + "\n";
    const std::string inputTrain = std::string(INPUT_TRAIN_SIZE_MESSAGE) + "\n";
    const struct {
        const char* what;
        int trainWidth, trainHeight, trainCount;
        int inputWidth, inputCount;
        std::string message;
    } cases[] = {
        {"no train file", 0, 0, 0, 8, 3, std::string(OUTPUT_CELLS_MESSAGE) + "\n"},
        {"four train patterns", 8, 8, 4, 8, 4, std::string(OUTPUT_CELLS_MESSAGE) + "\n"},
        {"train patterns 5 x 5", 5, 5, 3, 5, 3, fieldTrain},
        {"train patterns 8 x 3", 8, 3, 3, 8, 3, fieldTrain},
        {"train patterns 8 x 10 (the top 8 rows are taken)", 8, 10, 3, 8, 3, ""},
        {"input patterns 5 x 5", 8, 8, 3, 5, 3, inputTrain},
        {"no input patterns", 8, 8, 3, 8, 0, inputTrain},
        {"4 input patterns for 3 train patterns", 8, 8, 3, 8, 4,
         std::string(NOT_DIVISIBLE_MESSAGE) + "\n"},
        {"6 input patterns for 3 train patterns", 8, 8, 3, 8, 6, ""},
    };
    for (const auto& c : cases) {
        filetest::resetProgramState();
        if (c.trainCount > 0) loadPatterns(trainSet, c.trainWidth, c.trainHeight, c.trainCount);
        loadPatterns(inputSet, c.inputWidth, c.inputWidth, c.inputCount);
        auto [result, message] = checked(checkTestCommand);
        EXPECT_EQ(result, message.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(TesterSeries, SizeChecksOfTrainAndRecognize) {
    filetest::resetProgramState();
    loadPatterns(trainSet, 8, 8, 3);
    loadPatterns(inputSet, 8, 8, 0);
    // An empty input file recognised as a whole has nothing to compare (and scores 0 and 0);
    // its first pattern alone cannot be recognised.
    EXPECT_EQ(checked([] { return checkRecognizeSizes(INPUT_FILE); }).first, 0);
    EXPECT_EQ(checked([] { return checkRecognizeSizes(INPUT_PTT); }),
              std::make_pair(1, std::string(FIELD_INPUT_SIZE_MESSAGE) + "\n"));
    EXPECT_EQ(checked([] { return checkRecognizeSizes(TRAIN_PTT); }).first, 0);
    EXPECT_EQ(checked(checkTrainSizes).first, 0);

    loadPatterns(inputSet, 8, 8, 2);
    loadPatterns(trainSet, 6, 6, 3);
    EXPECT_EQ(checked([] { return checkRecognizeSizes(INPUT_FILE); }),
              std::make_pair(1, std::string(INPUT_TRAIN_SIZE_MESSAGE) + "\n"));
    EXPECT_EQ(checked([] { return checkRecognizeSizes(TRAIN_FILE); }),
              std::make_pair(1, std::string(FIELD_TRAIN_SIZE_MESSAGE) + "\n"));
    EXPECT_EQ(checked([] { return static_cast<int>(checkOutputCells()); }).first, 0);
    loadPatterns(trainSet, 8, 8, 2);
    EXPECT_EQ(checked([] { return static_cast<int>(checkOutputCells()); }),
              std::make_pair(1, std::string(OUTPUT_CELLS_MESSAGE) + "\n"));
}

TEST(TesterSeries, CancelledInTheFirstTestLeavesOnlyTheHeader) {
    startWithFixtures();
    const std::filesystem::path dir = filetest::scratchDir();
    testerState.numTests = 3;
    loadScript(parseScript("key 27"));  // Escape, seen by the first training step
    int result = -1;
    EXPECT_NO_THROW(result = runTestSeries((dir / "C.LOG").string(), (dir / "C.NET").string()));
    clearScript();
    EXPECT_EQ(result, 0);
    const std::vector<std::string> log = filetest::crlfLines(filetest::readBytes(dir / "C.LOG"));
    ASSERT_EQ(log.size(), 22u);  // the header and its category header, nothing more
    EXPECT_EQ(log[20], std::string(31, '-'));
    EXPECT_EQ(testerState.currentTest, 0);
    EXPECT_FALSE(testerRunning);
    EXPECT_FALSE(std::filesystem::exists(dir / "C.NET"));
}

TEST(TesterSeries, LogbookThatCannotBeOpenedRunsNoTest) {
    startWithFixtures();
    const std::string name = (filetest::scratchDir() / "no" / "X.LOG").string();
    recognitionStats.bestCorrect = 50.0f;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runTestSeries(name, "X.NET"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "I can't open " + name + " file.\n");
    EXPECT_EQ(recognitionStats.bestCorrect, 50.0f);  // nothing was reset: no series began
    EXPECT_EQ(testerState.currentTest, 0);
}

namespace {

std::filesystem::path blockedLog;  // the logbook the last test's redraw takes away
int testsBoxDraws = 0;

void countTestsBox() {
    ++testsBoxDraws;
}

// After the last test's line: the logbook becomes a directory, which cannot be opened.
void blockLogAfterLastTest() {
    if (testerState.currentTest != testerState.numTests) return;
    std::filesystem::remove(blockedLog);
    std::filesystem::create_directory(blockedLog);
}

}  // namespace

TEST(TesterSeries, SummaryThatCannotBeOpenedLeavesTheTestsBoxAsItWas) {
    startWithFixtures();
    blockedLog = filetest::scratchDir() / "S.LOG";
    testerState.numTests = 2;
    testsBoxDraws = 0;
    seriesDisplay = {blockLogAfterLastTest, countTestsBox};
    ::testing::internal::CaptureStderr();
    const int result =
        runTestSeries(blockedLog.string(), (blockedLog.parent_path() / "S.NET").string());
    const std::string message = ::testing::internal::GetCapturedStderr();
    seriesDisplay = {};
    EXPECT_EQ(result, 1);
    EXPECT_EQ(message, "I can't open " + blockedLog.string() + " file.\n");
    EXPECT_EQ(testerState.currentTest, 0);
    EXPECT_EQ(testsBoxDraws, 2);  // once per test, none after the failed summary
}
