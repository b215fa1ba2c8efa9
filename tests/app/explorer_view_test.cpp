// VIEW in the Explorer: the net view of a trained module, and the numeric listings on the text
// screen with their pauses, the prompt at their end and the way back to graphics.
#include <gtest/gtest.h>

#include <string>

#include "app/workmode.h"
#include "engine/net.h"
#include "explorer_support.h"
#include "panels/net_view.h"
#include "platform/textscreen.h"
#include "support/golden.h"

namespace {

using ExplorerView = ExplorerTest;

// TRAIN with NET, then 'Current module' back to 1.
const std::string TRAINED_MODULE_1 =
    "wait 100\nclick 313 412\nwait 2000\nclick 277 385 right\nwait 400\n";
const std::string VIEW_CLICK = "click 242 412\nwait 500\n";
const std::string NUMERICAL_CLICK = "click 100 353\nwait 300\n";

// Clicks the left button `n` times in an empty part of the text screen, once a pause each.
std::string pauseClicks(int n) {
    std::string script;
    for (int i = 0; i < n; ++i)
        script += "click 600 460\nwait 100\n";
    return script;
}

TEST_F(ExplorerView, NetViewOfTheTrainedFirstModule) {
    runExplorerScript(TRAINED_MODULE_1 + VIEW_CLICK);
    EXPECT_EQ(netViewZoom, NET_VIEW_START_ZOOM);
    EXPECT_TRUE(screenMatchesGolden("net_view_module_1"));
}

// A click on ZOOM OUT steps once; ZOOM IN held repeats up to 10 and stays there; EXIT: the
// zoom stays for the next view and the Explorer screen is rebuilt.
TEST_F(ExplorerView, ZoomStepsAndExitRebuildsTheScreen) {
    runExplorerScript(TRAINED_MODULE_1 + VIEW_CLICK + "click 310 455\nwait 300\n");
    EXPECT_EQ(netViewZoom, NET_VIEW_START_ZOOM - 1);
    runExplorerScript(TRAINED_MODULE_1 + VIEW_CLICK +
                      "move 200 455\nwait 20\npress left\nwait 2000\nrelease left\nwait 300\n");
    EXPECT_EQ(netViewZoom, 10);
    runExplorerScript(TRAINED_MODULE_1 + VIEW_CLICK +
                      "click 310 455\nwait 300\nclick 420 455\nwait 300\nmove 600 300\nwait 50\n");
    EXPECT_EQ(netViewZoom, 9);
    EXPECT_TRUE(screenMatchesGolden("explorer_start"));
    netViewZoom = NET_VIEW_START_ZOOM;
}

// The first page of the trained first module's listing: the weights of S-plane 0.
TEST_F(ExplorerView, NumericListingOnTheTextScreen) {
    runExplorerScript(TRAINED_MODULE_1 + NUMERICAL_CLICK + VIEW_CLICK);
    ASSERT_TRUE(textModeActive()) << "the listing is on the 80 x 50 text screen";
    EXPECT_EQ(textRows(), 50);
    EXPECT_TRUE(textScreenMatchesGolden("listing_first_weights"));
}

// Module 1 of t02 lists six masks, six S-planes and six C-planes, with a pause after each;
// then the prompt waits for a click or a key.
TEST_F(ExplorerView, ListingEndsWithThePrompt) {
    runExplorerScript(NUMERICAL_CLICK + VIEW_CLICK + pauseClicks(18));
    ASSERT_TRUE(textModeActive());
    const std::string prompt = "Click the mouse button to return to the graphic mode!";
    std::string bottom;
    for (int c = 0; c < static_cast<int>(prompt.size()); ++c)
        bottom += static_cast<char>(textGetCell(textCursorRow(), c).character);
    EXPECT_EQ(bottom, prompt);
}

// A key ends the prompt as a click does and is taken away; the screen is the Explorer's again.
TEST_F(ExplorerView, KeyAtThePromptReturnsToGraphics) {
    runExplorerScript(NUMERICAL_CLICK + VIEW_CLICK + pauseClicks(18) + "type x\nwait 100\n" +
                      NUMERICAL_CLICK + "move 600 300\nwait 50\n");
    EXPECT_FALSE(textModeActive());
    EXPECT_FALSE(keyAvailable());
    EXPECT_EQ(explorerState.sPlaneDisplaying, 2) << "the listing switches are as before";
    EXPECT_TRUE(screenMatchesGolden("explorer_start"));
}

// Escape at a pause ends the listing and the computation: back to graphics at once.
TEST_F(ExplorerView, EscapeAtAPauseReturnsToGraphics) {
    runExplorerScript(NUMERICAL_CLICK + VIEW_CLICK + "key 27\nwait 200\n" + NUMERICAL_CLICK +
                      "move 600 300\nwait 50\n");
    EXPECT_FALSE(textModeActive());
    EXPECT_EQ(explorerState.sPlaneDisplaying, 2);
    EXPECT_TRUE(screenMatchesGolden("explorer_start"));
}

}  // namespace

namespace {

// TRAIN by PATTERN with NUMERICAL display lists the trained module on the text screen; Escape at
// its first pause returns to the Explorer's screen.
TEST_F(ExplorerView, PatternTrainingListsTheModule) {
    explorerState.trainType = TRAIN_PATTERN;
    explorerState.netInput = TRAIN_PTT;
    runExplorerScript(NUMERICAL_CLICK + "click 313 412\nwait 500\n");
    EXPECT_TRUE(textModeActive());
}

TEST_F(ExplorerView, EscapeInThePatternTrainingListing) {
    explorerState.trainType = TRAIN_PATTERN;
    explorerState.netInput = TRAIN_PTT;
    runExplorerScript(NUMERICAL_CLICK + "click 313 412\nwait 500\nkey 27\nwait 300\n" +
                      "move 600 300\nwait 50\n");
    EXPECT_FALSE(textModeActive());
    EXPECT_EQ(explorerState.cPlaneDisplaying, 1);
}

}  // namespace
