// Clicks as a touchpad's tap makes them, whose press and release one poll sees together: on
// every kind of control each one acts exactly once, however quickly they follow each other.
#include <gtest/gtest.h>

#include <string>

#include "app/modal_loop.h"
#include "engine/net.h"
#include "engine/work_state.h"
#include "explorer_support.h"
#include "panels/help_viewer.h"
#include "panels/net_view.h"
#include "panels/network_window.h"
#include "screen_support.h"

namespace {

using PlainClicks = ExplorerTest;

// `count` taps at (x, y), `gapMs` apart.
std::string taps(int x, int y, int count, int gapMs = 5, const char* button = "left") {
    std::string script;
    for (int i = 0; i < count; ++i)
        script += "tap " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\nwait " +
                  std::to_string(gapMs) + "\n";
    return script;
}

// The script's end: time for every queued click to be taken, then one last event.
const std::string SETTLE = "wait 3000\nmove 600 470\n";

TEST_F(PlainClicks, PanelStepperTogglesAndCyclesTakeEveryTap) {
    explorerState.epochs = 2;
    const int16_t sPlane = explorerState.sPlaneDisplaying;
    const int16_t netInput = explorerState.netInput;
    runExplorerScript("move 300 400\nwait 20\n" + taps(277, 355, 20) +
                      taps(277, 355, 3, 5, "right") + taps(100, 369, 7) + taps(277, 321, 4) +
                      SETTLE);
    EXPECT_EQ(explorerState.epochs, 2 + 20 - 3);
    EXPECT_NE(explorerState.sPlaneDisplaying, sPlane) << "seven toggles";
    EXPECT_EQ(explorerState.netInput, netInput) << "four steps of a cycle of four";
}

TEST_F(PlainClicks, NetworkCellsAndPageTakeEveryTap) {
    const float r1 = netDefinition.r[1];
    const float q1 = netDefinition.q[1];
    const Rect rCell = networkCellRect(1, COLUMN_R);
    const Rect qCell = networkCellRect(1, COLUMN_Q);
    explorerState.netInput = TRAIN_PTT;
    explorerState.currentPattern = 0;
    runExplorerScript("move 300 400\nwait 20\n" + taps(rCell.x1 + 5, rCell.y1 + 2, 5) +
                      taps(qCell.x1 + 5, qCell.y1 + 2, 2, 1) + taps(397, 437, 2) + SETTLE);
    EXPECT_EQ(netDefinition.r[1], static_cast<float>(r1 + 5.0)) << "five steps of 1";
    EXPECT_EQ(netDefinition.q[1], static_cast<float>(static_cast<float>(q1 + 1.0) + 1.0));
    EXPECT_EQ(explorerState.currentPattern, 2);
}

// A held both-buttons press opens the value box; a tap of the left button accepts what was typed.
TEST_F(PlainClicks, ValueBoxAcceptedByATap) {
    runExplorerScript(
        "move 277 355\nwait 20\npress left\npress right\nwait 30\nrelease left\nrelease right\n"
        "wait 100\ntype 77\nwait 20\ntap 300 300\n" +
        SETTLE);
    EXPECT_EQ(explorerState.epochs, 77);
}

// A menu item chosen with a tap, and the weight dialog's button answered with one.
TEST_F(PlainClicks, MenuItemAndDialogButton) {
    const std::vector<float> before = net.modules[1].excitatory;
    std::string script = screentest::chooseMenu(screentest::NET_MENU, 2);
    const size_t click = script.find("click ");
    const size_t line = script.find('\n', click);
    script.replace(click, line - click, "tap" + script.substr(click + 5, line - click - 5));
    runExplorerScript(script + "wait 100\n" + taps(360, 220, 1) + SETTLE);
    EXPECT_NE(net.modules[1].excitatory, before) << "ALL MODULE drew new weights";
}

TEST_F(PlainClicks, HelpButtonsAndNetViewZoom) {
    wrapHelpText();
    helpTopLine = 0;
    EXPECT_FALSE(runScripted(
        taps(195, 356, 3) + taps(288, 356, 1) + "wait 50\n" + taps(385, 356, 1) + SETTLE,
        showHelp));
    EXPECT_EQ(helpTopLine, 2 * HELP_PAGE_LINES) << "three pages on, one back";
    netViewZoom = 1;
    EXPECT_FALSE(runScripted(
        taps(180, 452, 4) + taps(290, 452, 1) + "wait 50\n" + taps(412, 452, 1) + SETTLE,
        [] { showNetView(1); }));
    EXPECT_EQ(netViewZoom, 4);
}

}  // namespace
