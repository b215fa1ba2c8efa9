// Test entry: exits become exceptions, and the headless backend runs without a script.
#include <gtest/gtest.h>

#include "platform/process.h"

int main(int argc, char** argv) {
    setExitThrows(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
