// VIEW, TRAIN and RECOGNIZE: their checks and messages, the recognition of one pattern and of a
// file whose size gives no statistics; and the about box and the weight-initialising dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "app/workmode.h"
#include "engine/callbacks.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "explorer_support.h"
#include "files/patterns.h"
#include "panels/small_dialogs.h"
#include "support/golden.h"

namespace {

using ExplorerActions = ExplorerTest;

// Records the messages the engine's checks report while it lives.
struct MessageRecorder {
    static std::vector<std::string>& messages() {
        static std::vector<std::string> recorded;
        return recorded;
    }
    void (*kept)(const std::string&) = engineCallbacks.reportError;
    MessageRecorder() {
        messages().clear();
        engineCallbacks.reportError = [](const std::string& m) { messages().push_back(m); };
    }
    ~MessageRecorder() { engineCallbacks.reportError = kept; }
};

// True when the screenshot at `path` shows the red message box laid out for `message`.
bool messageBoxShownIn(const std::string& path, const std::string& message) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!readRgbPng(path, rgb, width, height)) return false;
    selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
    const Rect box = layoutMessageBox(message).box;
    uint8_t red[3];
    paletteIndexToRgb(RED, red);
    auto isRed = [&](int x, int y) {
        return std::equal(red, red + 3, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
    };
    return isRed(box.x1 + 4, box.y1 + 4) && isRed(box.x1 + 4, box.y2 - 4) &&
           !isRed(box.x1 + 4, box.y2 + 12);
}

const std::string TRAIN_NET = "wait 100\nclick 313 412\nwait 2000\n";

TEST_F(ExplorerActions, WithoutTrainFileEveryActionAnswersTheOutputCellsMessage) {
    MessageRecorder recorder;
    trainSet.count = 0;
    runExplorerScript(
        "click 242 412\nwait 300\nclick 313 412\nwait 300\nclick 277 437\nwait 300\n"
        // a right or both-buttons click on a button does nothing
        "click 242 412 right\nwait 300\nmove 313 412\nwait 20\npress left\n"
        "press right\nwait 30\nrelease left\nrelease right\nwait 300\n");
    EXPECT_EQ(MessageRecorder::messages(), std::vector<std::string>(3, OUTPUT_CELLS_MESSAGE));
}

// RECOGNIZE of one input pattern: + when the answer is the pattern's category, - for another
// category, ? when no single output answered.
TEST_F(ExplorerActions, RecognizeOnePatternScoresItAlone) {
    runExplorerScript(TRAIN_NET);
    Pattern blank;
    initPattern(blank, 8, 8);
    std::fill(blank.bits.begin(), blank.bits.end(), 0);
    inputSet.patterns[0] = trainSet.patterns[1];
    inputSet.patterns[1] = blank;
    inputSet.patterns[2] = trainSet.patterns[2];
    inputSet.count = 3;
    explorerState.netInput = INPUT_PTT;
    const struct {
        int pattern;
        float correct, incorrect;
    } cases[] = {{0, 0.0f, 100.0f}, {1, 0.0f, 0.0f}, {2, 100.0f, 0.0f}};
    for (const auto& c : cases) {
        explorerState.currentPattern = static_cast<int16_t>(c.pattern);
        runExplorerScript("click 277 437\nwait 500\n");
        EXPECT_EQ(recognitionStats.lastCorrect, c.correct) << c.pattern;
        EXPECT_EQ(recognitionStats.lastIncorrect, c.incorrect) << c.pattern;
        EXPECT_EQ(explorerState.currentModule, 2);
    }
    EXPECT_EQ(identifications[0], 1);
    EXPECT_EQ(identifications[2], 2);
}

// An input file that is not a whole number of patterns per category: the warning, then the run,
// and Last stays at 0 % and 0 %.
TEST_F(ExplorerActions, RecognizeWarnsWhenTheInputFileGivesNoStatistics) {
    runExplorerScript(TRAIN_NET);
    inputSet.count = 7;
    const std::string shot = testOutputPath("warning.png");
    runExplorerScript("click 277 437\nwait 300\nshot " + shot + "\nkey 13\nwait 2000\n");
    EXPECT_TRUE(messageBoxShownIn(shot, NO_STATISTICS_WARNING));
    EXPECT_EQ(explorerState.statsValid, 0);
    EXPECT_EQ(recognitionStats.lastCorrect, 0.0f);
    EXPECT_EQ(recognitionStats.lastIncorrect, 0.0f);
    EXPECT_NE(identifications[0], NONE);
}

TEST_F(ExplorerActions, PatternTrainingRefusesAnInputPattern) {
    explorerState.trainType = TRAIN_PATTERN;
    identifications[0] = 0;
    const std::string shot = testOutputPath("refusal.png");
    runExplorerScript("click 313 412\nwait 300\nshot " + shot + "\nkey 13\nwait 300\n");
    EXPECT_TRUE(
        messageBoxShownIn(shot, "Set the 'Net input' field to 'TRAIN FILE' or 'TRAIN PTT.'"));
    EXPECT_EQ(identifications[0], NONE) << "the identifications are cleared first";
    EXPECT_TRUE(mouseDriverCursorVisible());
}

// Help/About: the box until Escape, then the screen as it was.
TEST_F(ExplorerActions, AboutBoxClosesWithEscape) {
    runExplorerScript("move 600 300\nwait 50\n");
    const std::vector<uint8_t> before(framebufferPixels(),
                                      framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    const std::string shot = testOutputPath("about.png");
    EXPECT_FALSE(runScripted("wait 50\nshot " + shot + "\nkey 27\n",
                             [] { EXPECT_EQ(dispatchMenuCommand(MENU_ABOUT), 0); }));
    const std::vector<uint8_t> after(framebufferPixels(),
                                     framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_TRUE(before == after);
}

// Net/Reset: CURRENT MODULE draws new weights for the current module only, ALL MODULE for every
// module, CANCEL for none; a click on a button's border is not a hit.
TEST_F(ExplorerActions, WeightInitializingDialog) {
    const struct {
        const char* script;
        bool first, second;
    } cases[] = {{"click 230 222\n", true, false},
                 {"click 380 222\n", true, true},
                 {"click 320 258\n", false, false},
                 {"click 206 214\nwait 100\nclick 320 258\n", false, false}};
    for (const auto& c : cases) {
        const std::vector<float> first = net.modules[1].excitatory;
        const std::vector<float> second = net.modules[2].excitatory;
        identifications[0] = 0;
        EXPECT_FALSE(runScripted(std::string("wait 50\n") + c.script + "wait 100\n", [] {
            askWeightInitializing();
        })) << c.script;
        EXPECT_EQ(first != net.modules[1].excitatory, c.first) << c.script;
        EXPECT_EQ(second != net.modules[2].excitatory, c.second) << c.script;
        EXPECT_EQ(identifications[0] == NONE, c.first) << c.script;
    }
}

}  // namespace
