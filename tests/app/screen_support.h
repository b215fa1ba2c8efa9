// Helpers of the app tests that drive the program's screens: a temporary working directory with
// the headless desktop, and script pieces for the file dialog.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/file_support.h"
#include "gui/file_dialog.h"
#include "gui/menubar.h"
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

}  // namespace screentest
