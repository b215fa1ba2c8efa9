// The Explorer controller: its screen, its click table and its steppers, in the real loop.
#include <gtest/gtest.h>

#include "app/workmode.h"
#include "explorer_support.h"
#include "support/golden.h"

namespace {

class Explorer : public testing::Test {
protected:
    void SetUp() override { startOnSamples(); }
};

TEST_F(Explorer, ScreenAfterStartUpWithTheSamples) {
    runExplorerScript("move 600 300\nwait 50\n");
    EXPECT_TRUE(screenMatchesGolden("explorer_start"));
}

}  // namespace
