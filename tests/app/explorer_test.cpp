// The Explorer controller: its screen, its click table, its steppers and editors, and the
// cancelling of a run, in the real loop with scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/parameter_edit.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "engine/runs.h"
#include "explorer_support.h"
#include "files/patterns.h"
#include "support/golden.h"

namespace {

using Explorer = ExplorerTest;

// A press of `buttons` ("left", "right" or "left right") at (x, y) held for `ms`.
std::string hold(int x, int y, const std::string& buttons, int ms) {
    std::string script = "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
    for (size_t at = 0; at < buttons.size();) {
        const size_t end = std::min(buttons.find(' ', at), buttons.size());
        script += "press " + buttons.substr(at, end - at) + "\n";
        at = end + 1;
    }
    script += "wait " + std::to_string(ms) + "\n";
    for (size_t at = 0; at < buttons.size();) {
        const size_t end = std::min(buttons.find(' ', at), buttons.size());
        script += "release " + buttons.substr(at, end - at) + "\n";
        at = end + 1;
    }
    // Past the first pause of a stepper, so that the next press is a fresh click.
    return script + "wait 300\n";
}

// Runs `step` with the value box answered by `typed` and Enter; a refused value's message is
// acknowledged with Enter too.
void typeIntoValueBox(const std::function<void()>& step, const std::string& typed, bool refused) {
    std::string script = "wait 50\ntype " + typed + "\nkey 13\n";
    if (refused) script += "wait 50\nkey 13\n";
    EXPECT_FALSE(runScripted(script, step)) << typed;
}

std::vector<uint8_t> screenRegion(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            pixels.push_back(static_cast<uint8_t>(getPixel(x, y)));
    return pixels;
}

TEST_F(Explorer, ScreenAfterStartUpWithTheSamples) {
    runExplorerScript("move 600 300\nwait 50\n");
    EXPECT_TRUE(screenMatchesGolden("explorer_start"));
}

// Holding the left button on 'Num. of epoches' steps once, again after 265 ms and then every
// 65 ms (the checks fall between two steps).
TEST_F(Explorer, HeldEpochsStepperTimings) {
    const struct {
        int holdMs;
        int epochs;
    } cases[] = {{130, 3}, {297, 4}, {362, 5}, {427, 6}, {947, 14}};
    for (const auto& c : cases) {
        explorerState.epochs = 2;
        runExplorerScript(hold(277, 355, "left", c.holdMs));
        EXPECT_EQ(explorerState.epochs, c.epochs) << "held " << c.holdMs << " ms";
    }
}

// Sliding onto 'Current module' with the button still held stops the stepping until release.
TEST_F(Explorer, HeldButtonSlidingOntoAnotherFieldStops) {
    runExplorerScript(
        "move 277 355\nwait 20\npress left\nwait 297\nmove 277 385\nwait 500\n"
        "release left\nwait 100\n");
    EXPECT_EQ(explorerState.epochs, 4);
    EXPECT_EQ(explorerState.currentModule, 1);
}

TEST_F(Explorer, RightAndBothButtonsOnTheSteppers) {
    runExplorerScript(hold(277, 355, "right", 30) + hold(277, 355, "right", 30));
    EXPECT_EQ(explorerState.epochs, 1) << "down while above 1";
    runExplorerScript(hold(277, 355, "left right", 30) + "type 25\nkey 13\nwait 300\n");
    EXPECT_EQ(explorerState.epochs, 25) << "both buttons open the value box";
    runExplorerScript(hold(277, 385, "left", 30) + hold(277, 385, "left", 30));
    EXPECT_EQ(explorerState.currentModule, 2) << "up while below the number of modules";
    runExplorerScript(hold(277, 385, "right", 30) + hold(277, 385, "right", 30));
    EXPECT_EQ(explorerState.currentModule, 1);
}

TEST_F(Explorer, TrainTypeAndToggleRows) {
    runExplorerScript(hold(277, 308, "left right", 30));
    EXPECT_EQ(explorerState.trainType, TRAIN_NET) << "both buttons leave it";
    runExplorerScript(hold(277, 308, "left", 30));
    EXPECT_EQ(explorerState.trainType, TRAIN_PATTERN);
    runExplorerScript(hold(277, 308, "right", 30) + hold(277, 308, "right", 30));
    EXPECT_EQ(explorerState.trainType, TRAIN_MODULE);
    runExplorerScript(hold(100, 353, "right", 30) + hold(100, 369, "left", 30) +
                      hold(100, 382, "left right", 30));
    EXPECT_EQ(explorerState.displayType, NUMERICAL);
    EXPECT_EQ(explorerState.sPlaneDisplaying, 0);
    EXPECT_EQ(explorerState.cPlaneDisplaying, 1) << "both buttons do not toggle";
}

// 'Net input' keeps the pattern within one set and starts the other set at its first pattern
// with no identification.
TEST_F(Explorer, NetInputStepResetsThePatternOnlyAcrossSets) {
    explorerState.netInput = TRAIN_PTT;
    explorerState.currentPattern = 2;
    identifications[2] = 1;
    runExplorerScript(hold(277, 321, "left", 30));
    EXPECT_EQ(explorerState.netInput, TRAIN_FILE);
    EXPECT_EQ(explorerState.currentPattern, 2);
    EXPECT_EQ(identifications[2], 1);
    runExplorerScript(hold(277, 321, "left", 30));
    EXPECT_EQ(explorerState.netInput, INPUT_PTT);
    EXPECT_EQ(explorerState.currentPattern, 0);
    EXPECT_EQ(identifications[2], NONE);
    runExplorerScript(hold(277, 321, "right", 30) + hold(277, 321, "left right", 30));
    EXPECT_EQ(explorerState.netInput, TRAIN_FILE);
}

TEST_F(Explorer, PageWrapsBothWaysAndBothButtonsStartTheRepeat) {
    explorerState.netInput = TRAIN_PTT;
    explorerState.currentPattern = 2;
    runExplorerScript(hold(397, 437, "left", 30));
    EXPECT_EQ(explorerState.currentPattern, 0) << "from the last pattern to the first";
    runExplorerScript(hold(397, 437, "right", 30));
    EXPECT_EQ(explorerState.currentPattern, 2) << "from the first to the last";
    runExplorerScript(hold(374, 437, "left", 30));
    EXPECT_EQ(explorerState.currentPattern, 2) << "the edge of PAGE is not inside";
    stepPage(MOUSE_BOTH);
    EXPECT_EQ(explorerState.currentPattern, 2);
    trainSet.count = 0;
    stepPage(MOUSE_LEFT);
    EXPECT_EQ(explorerState.currentPattern, 0) << "an empty set stays at 0";
}

// The limits of the steppers and the bounds of their editors.
TEST_F(Explorer, ParameterLimitsAndEditorBounds) {
    float& r = netDefinition.r[1];
    float& q = netDefinition.q[1];
    r = 999.5f;
    stepR(1, MOUSE_LEFT);
    EXPECT_EQ(r, 1000.5f) << "above 1000 by less than a step";
    stepR(1, MOUSE_LEFT);
    EXPECT_EQ(r, 1000.5f);
    typeIntoValueBox([] { stepR(1, MOUSE_BOTH); }, "1000", true);
    EXPECT_EQ(r, 1000.5f);
    typeIntoValueBox([] { stepR(1, MOUSE_BOTH); }, "999.99", false);
    EXPECT_EQ(r, 999.99f);
    r = 1.02f;
    stepR(1, MOUSE_RIGHT);
    stepR(1, MOUSE_RIGHT);
    EXPECT_EQ(r, static_cast<float>(1.02f - 1.0));

    q = 999998.5f;
    stepQ(1, MOUSE_LEFT);
    stepQ(1, MOUSE_LEFT);
    EXPECT_EQ(q, 999999.5f);
    typeIntoValueBox([] { stepQ(1, MOUSE_BOTH); }, "100000", true);
    EXPECT_EQ(q, 999999.5f);

    netDefinition.alpha = 0.021f;
    stepAlpha(MOUSE_RIGHT);
    stepAlpha(MOUSE_RIGHT);
    EXPECT_EQ(netDefinition.alpha, static_cast<float>(0.021f - 0.01));

    netDefinition.decision = 1;
    stepDecision(MOUSE_RIGHT);
    stepDecision(MOUSE_RIGHT);
    EXPECT_EQ(netDefinition.decision, 0);
    typeIntoValueBox([] { stepDecision(MOUSE_BOTH); }, "-1", true);
    EXPECT_EQ(netDefinition.decision, 0);
    netDefinition.decision = 5;
    typeIntoValueBox([] { stepDecision(MOUSE_BOTH); }, "0", false);
    EXPECT_EQ(netDefinition.decision, 0);

    netDefinition.sColumn[1] = 50;
    stepSColumn(1, MOUSE_LEFT);
    EXPECT_EQ(netDefinition.sColumn[1], 50);
    netDefinition.sColumn[1] = 1;
    stepSColumn(1, MOUSE_RIGHT);
    EXPECT_EQ(netDefinition.sColumn[1], 1);

    netDefinition.numModules = 3;
    explorerState.currentModule = 3;
    stepCurrentModule(MOUSE_LEFT);
    EXPECT_EQ(explorerState.currentModule, 3);
    typeIntoValueBox([] { stepCurrentModule(MOUSE_BOTH); }, "4", true);
    EXPECT_EQ(explorerState.currentModule, 3);
    netDefinition.numModules = 2;
}

// A held cell of the network window steps by the same rule; only that cell is redrawn.
TEST_F(Explorer, NetworkCellsStepAndRedrawOnlyTheirValue) {
    netDefinition.alpha = 0.05f;
    runExplorerScript("move 600 300\nwait 50\n");
    const std::vector<uint8_t> before = screenRegion(0, 0, 639, 479);
    runExplorerScript(hold(470, 125, "left", 297) + hold(555, 175, "right", 30) +
                      hold(150, 228, "left", 30) + hold(400, 228, "left", 30));
    EXPECT_EQ(netDefinition.r[1], 8.0f);
    EXPECT_EQ(netDefinition.q[2], 9998.0f);
    EXPECT_EQ(netDefinition.alpha, static_cast<float>(0.05f + 0.01));
    netDefinition.r[1] = 6.0f;
    netDefinition.q[2] = 9999.0f;
    netDefinition.alpha = 0.05f;
    netDefinition.decision = 2;
    runExplorerScript(
        hold(470, 125, "right", 30) + hold(470, 125, "left", 30) + hold(555, 175, "left", 30) +
        hold(555, 175, "right", 30) + hold(220, 228, "right", 30) + hold(220, 228, "left", 30) +
        hold(420, 228, "right", 30) + hold(420, 228, "left", 30) + "move 600 300\nwait 50\n");
    EXPECT_TRUE(before == screenRegion(0, 0, 639, 479)) << "the values drawn in place";
}

// Escape during a run stops it; the Running Information window and the wait notice are gone
// (the part of the screen above the panels is as before),
// the listing switches and the running flags are as before, the cursor is shown.
TEST_F(Explorer, EscapeDuringTrainRestoresScreenFlagsAndSwitches) {
    const struct {
        int16_t trainType;
        int16_t netInput;
        int16_t netInputAfter;  // MODULE training leaves 'Net input' at TRAIN FILE
    } cases[] = {{TRAIN_NET, INPUT_FILE, INPUT_FILE},
                 {TRAIN_MODULE, INPUT_FILE, TRAIN_FILE},
                 {TRAIN_PATTERN, TRAIN_PTT, TRAIN_PTT}};
    for (const auto& c : cases) {
        explorerState.trainType = c.trainType;
        explorerState.netInput = c.netInput;
        runExplorerScript("move 600 300\nwait 50\n");
        const std::vector<uint8_t> before = screenRegion(87, 78, 500, 265);
        runExplorerScript("click 313 412\nwait 30\nkey 27\nwait 2000\nmove 600 300\nwait 50\n");
        EXPECT_TRUE(before == screenRegion(87, 78, 500, 265)) << c.trainType;
        EXPECT_FALSE(trainingRunning);
        EXPECT_EQ(explorerState.currentModule, 1) << "the run was cut short";
        EXPECT_EQ(explorerState.sPlaneDisplaying, 2);
        EXPECT_EQ(explorerState.cPlaneDisplaying, 1);
        EXPECT_EQ(explorerState.weightDisplaying, 1);
        EXPECT_TRUE(mouseDriverCursorVisible());
        EXPECT_EQ(explorerState.netInput, c.netInputAfter);
    }
}

}  // namespace
