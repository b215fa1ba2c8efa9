// The window's answers to the engine: a file error leaves the mouse cursor as it found it.
#include <gtest/gtest.h>

#include "files/patterns.h"
#include "platform/input.h"
#include "support/headless.h"

namespace {

TEST(WindowCallbacks, AFileErrorLeavesTheCursorAsItFoundIt) {
    openHeadlessDesktop();
    for (bool visible : {true, false}) {
        if (visible) showMouse();  // the desktop starts with the cursor hidden
        ASSERT_EQ(mouseDriverCursorVisible(), visible);
        runScripted("wait 10\nkey 13\n", [] { reportFileError(FILE_CANNOT_OPEN, "T02.NDF"); });
        EXPECT_EQ(mouseDriverCursorVisible(), visible) << "cursor visible before: " << visible;
        if (visible) hideMouse();
    }
}

}  // namespace
