// Helpers of the app tests that drive the program's screens: a temporary working directory with
// the headless desktop, and script pieces for the file dialog.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/explorer.h"
#include "app/startup.h"
#include "files/file_support.h"
#include "gui/file_dialog.h"
#include "gui/menubar.h"
#include "support/golden.h"
#include "support/headless.h"

namespace screentest {

namespace fs = std::filesystem;

// A click with the time the program needs to see it.
inline std::string clickAt(int x, int y, const char* button = "left") {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\nwait 10\n";
}

// In an open file dialog: the name line cleared, `name` typed and Enter (an empty name leaves
// the line empty).
inline std::string typeFileName(const std::string& name) {
    std::string script = clickAt(FILE_DIALOG_X + 200, FILE_DIALOG_Y + 40);
    for (int i = 0; i < 15; ++i)
        script += "key 8\nwait 5\n";
    if (!name.empty()) script += "type " + name + "\n";
    return script + "key 13\nwait 100\n";
}

// The dialog's Cancel button.
inline std::string cancelFileDialog() {
    return clickAt(FILE_DIALOG_X + 240, FILE_DIALOG_Y + 300);
}

// The bar items and their menus' rows (Help is not placed like the others and is not needed).
enum MenuItem { STRUCTURE_MENU = 0, NET_MENU = 1, OPERATING_MENU = 2, DOS_MENU = 3 };

// The pointer rests on the bar item, moves into its menu and clicks row `row` (the screen with
// its menu bar must be up).
inline std::string chooseMenu(MenuItem item, int row) {
    const MenuBar& bar = mainMenuBar;
    PullDownMenu& menu = mainMenuBar.pullDowns[item];
    const int x = bar.pos[item] + 10;
    layoutPullDown(menu, bar.pos[item], bar.y1 + bar.itemHeight + 2 * bar.margin + 1);
    const int y = menu.textArea.y1 + row * menu.lineHeight + menu.lineHeight / 2;
    return "move " + std::to_string(x) + " 10\nwait 30\nmove " + std::to_string(x) + " " +
           std::to_string(y) + "\nwait 30\n" + clickAt(x, y) + "move 600 470\nwait 30\n";
}

// Enter on a message box.
inline std::string confirmMessage() {
    return "wait 50\nkey 13\nwait 50\n";
}

// The program's state as start-up leaves it (default structure, seed 1234), the headless desktop,
// and a fresh working directory (also HOME) for the test; the old ones come back at the end.
class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        filetest::resetProgramState();
        previous = fs::current_path();
        const char* home = std::getenv("HOME");
        previousHome = home != nullptr ? home : "";
        dir = filetest::scratchDir();
        setenv("HOME", dir.c_str(), 1);
        fs::current_path(dir);
    }
    // The other tests of the program run without a screen (messages go to standard error).
    void TearDown() override {
        clearScript();
        if (graphicsModeOpen()) closeGraphicsMode();
        fs::current_path(previous);
        setenv("HOME", previousHome.c_str(), 1);
    }

    // Runs `body` over `script`; true when the body returned before the script ran out.
    template <typename Body>
    bool finishes(const std::string& script, Body body) {
        return !runScripted("wait 10\n" + script + "wait 20\nrelease left\n", body);
    }

    fs::path dir, previous;
    std::string previousHome;
};

// Compares a screenshot the script took with a golden image.
inline testing::AssertionResult shotMatchesGolden(const std::string& shot,
                                                  const std::string& name) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!readRgbPng(shot, rgb, width, height)) return testing::AssertionFailure() << "no " << shot;
    uint8_t colours[16][3];
    for (int i = 0; i < 16; ++i)
        paletteIndexToRgb(i, colours[i]);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
    for (size_t p = 0; p < pixels.size(); ++p)
        for (uint8_t i = 0; i < 16; ++i)
            if (std::equal(colours[i], colours[i] + 3, &rgb[p * 3])) pixels[p] = i;
    return matchesGolden(name, pixels.data(), width, height, colours);
}

// True when a screenshot shows the error box of `message` (its face inside the box's corner).
inline bool shotShowsErrorBox(const std::string& shot, const std::string& message) {
    selectSmallFont(5, LEFT_TEXT, TOP_TEXT);
    const MessageBoxLayout box = layoutMessageBox(message);
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!readRgbPng(shot, rgb, width, height)) return false;
    uint8_t face[3];
    paletteIndexToRgb(ERROR_SCHEME.face, face);
    const size_t at = (static_cast<size_t>(box.box.y1) + 3) * width + box.box.x1 + 3;
    return std::equal(face, face + 3, &rgb[at * 3]);
}

// Both buttons pressed together on (x, y) and released, opening a value box.
inline std::string bothButtons(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) +
           "\nwait 20\npress left\npress right\nwait 30\nrelease right\nrelease left\nwait 100\n";
}

// In an open value box: `text` typed and Enter.
inline std::string typeValue(const std::string& text) {
    return "type " + text + "\nkey 13\nwait 100\n";
}

inline const std::string FIXTURES = DORV_FIXTURE_DIR;
inline const std::string FIXTURE_NDF = FIXTURES + "/three.ndf";  // the default two modules
inline const std::string FIXTURE_TRAIN = FIXTURES + "/three.ptt";
inline const std::string FIXTURE_INPUT = FIXTURES + "/threei.ptt";

// The program started on the fixtures with a seed, in a scratch directory of its own (also
// HOME); the screen is closed afterwards, so that later tests report to standard error.
class ProgramTest : public testing::Test {
protected:
    void start(const char* seed) {
        clearScript();
        if (graphicsModeOpen()) closeGraphicsMode();
        previous = fs::current_path();
        const char* home = std::getenv("HOME");
        previousHome = home != nullptr ? home : "";
        dir = filetest::scratchDir();
        fs::current_path(dir);
        setenv("HOME", dir.c_str(), 1);
        setenv("DORV_SEED", seed, 1);
        testing::internal::CaptureStdout();
        startProgram({FIXTURE_NDF, FIXTURE_TRAIN, FIXTURE_INPUT});
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override { start("1234"); }
    void TearDown() override {
        clearScript();
        if (graphicsModeOpen()) closeGraphicsMode();
        fs::current_path(previous);
        setenv("HOME", previousHome.c_str(), 1);
    }

    // The Explorer's loop under `script` until the script runs out.
    static void run(const std::string& script) {
        ASSERT_TRUE(runScripted("wait 100\n" + script + "wait 50\n", [] { runExplorer(); }));
    }

    fs::path dir, previous;
    std::string previousHome;
};

}  // namespace screentest
