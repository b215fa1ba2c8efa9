// Test support for screens: the headless graphics surface and scripted input.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gui/screen.h"
#include "gui/windows.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/script.h"

// Opens the headless surface as start-up would: dark-grey desktop, arrow cursor, mouse reset.
inline void openHeadlessDesktop() {
    clearScript();
    if (graphicsModeOpen()) closeGraphicsMode();
    ASSERT_EQ(openGraphicsMode(), 0);
    resetMouse();
    initScreen(SOLID_FILL, DARKGRAY, false);
    setMouseCursor(ARROW_CURSOR);
    setMouseRange(0, 0, 629, 469);
    setMousePosition(320, 240);
}

// Loads `script` and runs `body`; returns true when the body ended because the script was
// exhausted (the usual end of a scripted run), false when it returned by itself.
inline bool runScripted(const std::string& script, const std::function<void()>& body) {
    loadScript(parseScript(script));
    try {
        body();
    } catch (const ScriptExhausted&) {
        clearScript();
        return true;
    }
    clearScript();
    return false;
}

// The exit code of `body`, which must end the program; -1 when it returned.
inline int exitCodeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return -1;
}

// A file of the running test's own (tests of one program may run in parallel processes).
inline std::string testOutputPath(const std::string& name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix =
        test ? std::string(test->test_suite_name()) + "." + test->name() + "-" : "";
    const std::string folder = std::string(DORV_BINARY_DIR) + "/test-output";
    std::filesystem::create_directories(folder);
    return folder + "/" + prefix + name;
}
