// Test support for the Explorer: the program started headless on the t02 samples with a fixed
// seed, and scripted runs of its main loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/explorer.h"
#include "app/startup.h"
#include "support/headless.h"

inline std::string sampleFile(const std::string& name) {
    return std::string(DORV_SOURCE_DIR) + "/data/" + name;
}

constexpr const char* EXPLORER_SEED = "7";

// Start-up with t02.ndf, t02.ptt and t02i.ptt and the seed 7; start-up's terminal lines are
// swallowed.
inline void startOnSamples() {
    clearScript();
    if (graphicsModeOpen()) closeGraphicsMode();
    setenv("DORV_SEED", EXPLORER_SEED, 1);
    testing::internal::CaptureStdout();
    startProgram({sampleFile("t02.ndf"), sampleFile("t02.ptt"), sampleFile("t02i.ptt")});
    testing::internal::GetCapturedStdout();
}

// A test on the started program; the window is closed afterwards, so that later tests find no
// screen and their error messages go to standard error.
class ExplorerTest : public testing::Test {
protected:
    void SetUp() override { startOnSamples(); }
    void TearDown() override {
        clearScript();
        if (graphicsModeOpen()) closeGraphicsMode();
    }
};

// Runs the Explorer's loop under `script` until the script is exhausted.
inline void runExplorerScript(const std::string& script) {
    ASSERT_TRUE(runScripted(script, [] { runExplorer(); }));
}
