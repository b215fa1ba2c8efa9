// The 'Running Information' window: its layout, the progress bar, the time texts and the clock
// helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workmode.h"
#include "engine/net.h"
#include "files/patterns.h"
#include "panels/running_info.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

class RunningInfo : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        resetExplorerState();
        resetTesterState();
        netDefinition.numModules = 3;
        estimatedRunSeconds = 0;
        trainSet.count = 12;
        inputSet.count = 36;
    }
    void TearDown() override {
        trainSet.count = 0;
        inputSet.count = 0;
    }
    // Colours of the bar's inner row at y = 235 from x = 107 to 282.
    static std::string barRow() {
        std::string row;
        for (int x = 107; x <= 282; ++x) {
            const int c = getPixel(x, 235);
            row += c == YELLOW ? 'y' : c == BLUE ? 'b' : c == LIGHTGRAY ? '|' : '?';
        }
        return row;
    }
};

TEST_F(RunningInfo, DurationText) {
    EXPECT_STREQ(formatDuration(0, 3725), "  1 : 02 : 05\n");
    EXPECT_STREQ(formatDuration(100, 100), "  0 : 00 : 00\n");
    EXPECT_STREQ(formatDuration(0, 360000 + 59), "100 : 00 : 59\n");
}

TEST_F(RunningInfo, ElapsedHundredthsAcrossMidnight) {
    EXPECT_EQ(elapsedHundredths(0x1800B0 - 40, 40), 439);
    EXPECT_EQ(elapsedHundredths(1000, 1182), 999);
    EXPECT_EQ(elapsedHundredths(5, 5), 0);
}

TEST_F(RunningInfo, ProgressBar) {
    SavedArea area = openRunningInformation(0x21);
    ASSERT_TRUE(area);
    const std::string border = "|";
    EXPECT_EQ(barRow(), border + std::string(174, 'b') + border) << "0 % at opening";
    showPercentComplete(150);
    EXPECT_EQ(barRow(), border + std::string(174, 'y') + border);
    showPercentComplete(1);
    EXPECT_EQ(barRow(), border + "y" + std::string(173, 'b') + border);
    showPercentComplete(50);
    EXPECT_EQ(barRow(), border + std::string(87, 'y') + std::string(87, 'b') + border);
    // Without an estimate the bar stays at 0 %, whatever the elapsed time.
    estimatedRunSeconds = 0;
    showElapsedTime(0, 5000);
    EXPECT_EQ(barRow(), border + std::string(174, 'b') + border);
    estimatedRunSeconds = 40;
    showElapsedTime(100, 110);
    EXPECT_EQ(barRow(), border + std::string(43, 'y') + std::string(131, 'b') + border);
    restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(area));
    EXPECT_EQ(getPixel(200, 235), DARKGRAY) << "the desktop is back";
}

// The Tester's window in the middle of a training phase: test 2 of 3, module 2 of 3, epoch 1 of
// 2, pattern 7 of 12, computing module 1 of 2, half done.
TEST_F(RunningInfo, TesterWindowLayout) {
    SavedArea area = openRunningInformation(0xFE);
    ASSERT_TRUE(area);
    showCurrentTest(2);
    showTrainedModule(2);
    showEpochCount(1);
    explorerState.netInput = TRAIN_FILE;
    drawCurrentPatternRow(ROW_CURRENT_PATTERN);
    showCurrentPattern(7);
    showCurrentModule(1, 2);
    estimatedRunSeconds = 7450;
    showEstimatedTime(0, estimatedRunSeconds);
    showElapsedTime(0, 3725);
    EXPECT_TRUE(screenMatchesGolden("running_information_tester"));
    restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(area));
}

// A recognition run's own window as it opens: inactive rows grey, question marks, zero time.
TEST_F(RunningInfo, RecognitionWindowAtOpening) {
    explorerState.netInput = INPUT_FILE;
    SavedArea area = openRunningInformation(0x21);
    ASSERT_TRUE(area);
    EXPECT_TRUE(screenMatchesGolden("running_information_recognition"));
    restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(area));
}

}  // namespace

namespace {

// A counter going from three digits to one leaves no ink of the old value: every counter, and
// the current module, redrawn with 100 and then 1 looks as if drawn with 1 alone.
TEST_F(RunningInfo, ShorterCounterLeavesNoStaleInk) {
    using Show = void (*)(int);
    const Show counters[] = {showCurrentTest,     showTrainedModule,
                             showEpochCount,      showCurrentPattern,
                             showPercentComplete, [](int n) { showCurrentModule(n, 3); }};
    SavedArea area = openRunningInformation(0xFE);
    ASSERT_TRUE(area);
    for (Show show : counters) {
        show(1);
        const std::vector<uint8_t> once(framebufferPixels(),
                                        framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
        show(100);
        show(1);
        const std::vector<uint8_t> after(framebufferPixels(),
                                         framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
        EXPECT_TRUE(once == after);
    }
    restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(area));
}

}  // namespace
