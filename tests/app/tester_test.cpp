// The Tester in the program's own loops, driven by clicks: a series whose logbook and best net
// equal dorv-batch's for the same seed and files, a series cancelled in its first test, and the
// switching between the Explorer and the Tester with what it keeps and zeroes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/explorer.h"
#include "app/modal_loop.h"
#include "app/startup.h"
#include "app/tester.h"
#include "app/workmode.h"
#include "engine/recognition.h"
#include "panels/explorer_panel.h"
#include "panels/tester_panel.h"
#include "screen_support.h"
#include "support/batch_support.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;
using screentest::chooseMenu;
using screentest::clickAt;
using screentest::confirmMessage;
using screentest::OPERATING_MENU;

const std::string NDF = screentest::FIXTURE_NDF;
const std::string TRAIN = screentest::FIXTURE_TRAIN;
const std::string INPUT = screentest::FIXTURE_INPUT;
// With one epoch this seed gives a series of three tests marked '*', '=' and ' '.
const char* const SEED = "8";

// Script pieces (the menus' places are known once the screen is up).
std::string tester() {
    return chooseMenu(OPERATING_MENU, 1);
}
std::string explorer() {
    return chooseMenu(OPERATING_MENU, 0);
}
// 'Num. of epoches' 2 -> 1, and past the stepper's first pause, so the next press is a fresh click.
const std::string ONE_EPOCH = clickAt(277, 355, "right") + "wait 300\n";
const std::string TEST_BUTTON = clickAt(277, 437);

class TesterTest : public screentest::ProgramTest {
protected:
    void SetUp() override { start(SEED); }
};

// The logbook's lines with the running time taken out (the window runs on the virtual clock).
std::vector<std::string> logLines(const fs::path& file) {
    std::vector<std::string> lines = filetest::crlfLines(filetest::readBytes(file));
    for (std::string& line : lines) {
        const size_t at = line.find("Total running time");
        if (at != std::string::npos) line.erase(at);
    }
    return lines;
}

}  // namespace

TEST_F(TesterTest, SeriesByClicksWritesTheLogbookAndBestNetOfTheBatchProgram) {
    const std::string during = testOutputPath("during.png");
    run(tester() + ONE_EPOCH + TEST_BUTTON + "wait 300\nshot " + during + "\nwait 20000\n");
    EXPECT_TRUE(screentest::shotMatchesGolden(during, "tester_during_series"));
    EXPECT_TRUE(screenMatchesGolden("tester_after_series"));
    EXPECT_EQ(testerState.currentTest, 0);
    EXPECT_EQ(explorerState.netInput, INPUT_FILE);  // as the last test's recognition left it

    const fs::path batchDir = dir / "batch";
    fs::create_directory(batchDir);
    const BatchRun batch = runBatch(batchDir, {"test", "--ndf", NDF, "--train", TRAIN, "--input",
                                               INPUT, "--epochs", "1", "--seed", SEED});
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::vector<std::string> log = logLines(dir / "DEFAULT.LOG");
    EXPECT_EQ(log, logLines(batchDir / "DEFAULT.LOG"));
    // The marks of the three tests: a new best, as good, worse.
    std::string marks;
    for (const std::string& line : log)
        if (line.size() > 5 && line[3] == '.' && line.find(" = ") != std::string::npos)
            marks += line.back();
    EXPECT_EQ(marks, "*= ");
    EXPECT_EQ(filetest::readBytes(dir / "DEFAULT.NET"),
              filetest::readBytes(batchDir / "DEFAULT.NET"));
}

TEST_F(TesterTest, EscapeInTheSecondTestEndsTheSeriesWithTheSummaryOfTheFirst) {
    run(tester() + ONE_EPOCH + TEST_BUTTON + "wait 300\nkey 27\nwait 3000\n");
    const std::vector<std::string> log = logLines(dir / "DEFAULT.LOG");
    int tests = 0, summaries = 0;
    for (const std::string& line : log) {
        if (line.size() > 5 && line[3] == '.' && line.find(" = ") != std::string::npos) ++tests;
        if (line.rfind("Best recognition", 0) == 0) ++summaries;
    }
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(testerState.currentTest, 0);
    EXPECT_TRUE(fs::exists(dir / "DEFAULT.NET"));  // the first test was a new best
}

TEST_F(TesterTest, EscapeInTheFirstTestLeavesTheHeaderOnly) {
    run(tester() + TEST_BUTTON + "key 27\nwait 3000\n");
    const std::vector<std::string> log =
        filetest::crlfLines(filetest::readBytes(dir / "DEFAULT.LOG"));
    ASSERT_EQ(log.size(), 22u);  // the header with its category header
    EXPECT_EQ(log[1], "Network name :  DEFAULT.NET");
    EXPECT_EQ(testerState.currentTest, 0);
    EXPECT_FALSE(fs::exists(dir / "DEFAULT.NET"));
    EXPECT_EQ(recognitionStats.averageCorrect, 0.0f);
}

TEST_F(TesterTest, LeavingZeroesLastAndComingBackZeroesAll) {
    const filetest::NetSnapshot before = filetest::snapshotNet();
    explorerState.netInput = TRAIN_PTT;
    run(tester() + ONE_EPOCH + TEST_BUTTON + "wait 20000\n" + explorer());
    EXPECT_FALSE(filetest::snapshotNet() == before);  // the series trained the net
    EXPECT_EQ(activePanel(), drawExplorerPanel);
    const RecognitionStats& s = recognitionStats;
    EXPECT_EQ(s.lastCorrect, 0.0f);
    EXPECT_EQ(s.lastIncorrect, 0.0f);
    EXPECT_GT(s.averageCorrect, 0.0f);  // kept until the Tester is entered again
    EXPECT_GT(s.bestCorrect, 0.0f);
    EXPECT_EQ(explorerState.netInput, TRAIN_PTT);  // the Explorer's value back

    run(tester());
    EXPECT_EQ(explorerState.netInput, INPUT_PTT);
    EXPECT_EQ(explorerState.currentPattern, 0);
    EXPECT_EQ(s.averageCorrect, 0.0f);
    EXPECT_EQ(s.bestCorrect, 0.0f);
}

TEST_F(TesterTest, NetResetInTheTesterOnlySaysWhy) {
    const filetest::NetSnapshot before = filetest::snapshotNet();
    const std::string shot = testOutputPath("reset.png");
    run(tester() + chooseMenu(screentest::NET_MENU, 2) + "wait 50\nshot " + shot + "\n" +
        confirmMessage());
    EXPECT_TRUE(filetest::snapshotNet() == before);
    EXPECT_EQ(testerState.currentTest, 0);
    EXPECT_TRUE(screentest::shotShowsErrorBox(shot, TESTER_RESET_MESSAGE));
}
