// Test entry: exits become exceptions, the engine answers through the window as in the
// program, and the headless backend runs without a script.
#include <gtest/gtest.h>

#include "app/window_callbacks.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    setExitThrows(true);
    installWindowCallbacks();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
