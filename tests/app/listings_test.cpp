// The numeric listings: their exact text, the pause after each plane and its cancellation.
#include <gtest/gtest.h>

#include <string>

#include "engine/compute.h"
#include "engine/engine_support.h"
#include "engine/listings.h"
#include "support/headless.h"

namespace {

class Listings : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        resetEngineState();
        explorerState.displayType = NUMERICAL;
        explorerState.sPlaneDisplaying = 0;
        explorerState.cPlaneDisplaying = 0;
        explorerState.weightDisplaying = 0;
        // Module 1: two S-planes of side 2 over a 3 x 3 input, masks of side 2.
        buildNet({{1, 3, 1}, {2, 2, 2}, {2, 1, 2}, {1, 1, 1}, {1, 1, 1}});
        std::fill(net.input.begin(), net.input.end(), 1.0f);
        std::fill(net.modules[1].excitatory.begin(), net.modules[1].excitatory.end(), 0.5f);
    }
    void TearDown() override { clearScript(); }
};

TEST_F(Listings, CellsTakeEightCharactersEach) {
    const float plane[4] = {0.0f, 1.5f, -3.0f, 12.25f};
    testing::internal::CaptureStdout();
    listPlaneCells(plane, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "    --     1.50 \n    --    12.25 \n");
}

TEST_F(Listings, WeightsBelowOneAreHidden) {
    explorerState.weightDisplaying = 1;
    float* mask = excitatoryMask(1, 0, 0);
    mask[0] = 0.999f;
    mask[1] = 1.0f;
    mask[2] = 2.5f;
    mask[3] = 0.0f;
    inhibitoryWeight(1, 0) = 0.5f;
    net.modules[1].planes = 1;  // list the first S-plane only
    keyboardPush(' ');
    testing::internal::CaptureStdout();
    const int result = listWeights(1);
    const std::string text = testing::internal::GetCapturedStdout();
    net.modules[1].planes = 2;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text,
              "\n====================================\n"
              "=        Weights of module 1       ="
              "\n====================================\n\n"
              "\n\nWeights of S-plane 0 of module 1\n\n"
              "Inhibitory weight :    0.50\n\n"
              "    --     1.00 \n"
              "   2.50     --  \n"
              "\n");
}

TEST_F(Listings, NothingIsWrittenWithTheSwitchesOff) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(listWeights(1), 0);
    EXPECT_EQ(computeModule(1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    explorerState.displayType = GRAPHIC;
    explorerState.sPlaneDisplaying = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(computeModule(1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Escape at the pause after S-plane 0: S-plane 1 is neither computed nor listed, and the
// switches are resumed from their saved copy.
TEST_F(Listings, EscapeAtThePauseEndsTheComputation) {
    explorerState.sPlaneDisplaying = 2;
    suspendListings();
    explorerState.sPlaneDisplaying = 1;
    sPlane(1, 1)[0] = -7.0f;
    keyboardPush(27);
    testing::internal::CaptureStdout();
    EXPECT_EQ(computeModule(1), 1);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.rfind("\n====================================\n"
                         "=             US1 layer            =",
                         0),
              0u);
    EXPECT_NE(text.find("Activity of cells of S-plane 0\n\n"), std::string::npos);
    EXPECT_EQ(text.find("S-plane 1"), std::string::npos);
    EXPECT_EQ(sPlane(1, 1)[0], -7.0f);
    EXPECT_EQ(explorerState.sPlaneDisplaying, 2);
}

// VIEW lists the layers without suspending anything: Escape at a pause must leave the switches
// as the user set them (a resume without a suspend before it puts nothing back).
TEST_F(Listings, CancelWithoutSuspendKeepsTheSwitches) {
    // An earlier run suspended and resumed while the switches were off: its saved copy must not
    // come back now.
    suspendListings();
    resumeListings();
    resetExplorerState();  // the start values 2 / 1 / 1
    explorerState.displayType = NUMERICAL;
    keyboardPush(27);
    testing::internal::CaptureStdout();
    EXPECT_EQ(computeModule(1), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(explorerState.sPlaneDisplaying, 2);
    EXPECT_EQ(explorerState.cPlaneDisplaying, 1);
    EXPECT_EQ(explorerState.weightDisplaying, 1);
}

// A click with one button continues; both buttons down together cancel.
TEST_F(Listings, MouseButtonsAtThePause) {
    explorerState.cPlaneDisplaying = 1;
    testing::internal::CaptureStdout();
    int result = -1;
    runScripted(
        "press left\nwait 5\nrelease left\nwait 5\npress left\npress right\nwait 5\n"
        "release left\nrelease right\n",
        [&] { result = computeModule(1); });
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1);
    EXPECT_NE(text.find("UC1 layer"), std::string::npos);
    EXPECT_NE(text.find("C-plane 1"), std::string::npos);
    EXPECT_EQ(text.find("US1 layer"), std::string::npos);
}

}  // namespace
