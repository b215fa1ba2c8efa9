// The click tables of the work modes: the first row whose area, buttons and repeat condition
// hold acts.
#include <gtest/gtest.h>

#include "app/explorer.h"
#include "app/menu_commands.h"
#include "app/modal_loop.h"
#include "app/workmode.h"
#include "support/headless.h"

namespace {

void nothing(int16_t) {}

const ClickRow ROWS[] = {
    {{10, 10, 20, 20}, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_ANY, nothing},     // 0
    {{10, 10, 30, 30}, EDGES_INCLUDED, LEFT_OR_RIGHT, REPEAT_IDLE, nothing},  // 1
    {{10, 10, 30, 30}, EDGES_INCLUDED, ANY_BUTTON, REPEAT_EPOCHS, nothing},   // 2
    {{40, 40, 50, 50}, EDGES_INCLUDED, LEFT_BUTTON, REPEAT_IDLE, nothing},    // 3
};

int rowFor(int x, int y, int16_t buttons, int16_t held) {
    const ClickRow* row = findClickRow(ROWS, 4, x, y, buttons, held);
    return row == nullptr ? -1 : static_cast<int>(row - ROWS);
}

TEST(ClickTable, FirstMatchingRowActs) {
    const struct {
        int x, y;
        int16_t buttons, held;
        int row;
    } cases[] = {
        {15, 15, MOUSE_BOTH, REPEAT_CELL, 0},    // any buttons, any repeat
        {10, 15, MOUSE_LEFT, REPEAT_IDLE, 1},    // the strict row's edge goes to the next row
        {10, 15, MOUSE_BOTH, REPEAT_IDLE, 2},    // both buttons skip a left-or-right row
        {25, 25, MOUSE_LEFT, REPEAT_EPOCHS, 2},  // a stepper's own repeat
        {25, 25, MOUSE_LEFT, REPEAT_PAGE, -1},   // another field's repeat: no row
        {30, 30, MOUSE_RIGHT, REPEAT_IDLE, 1},   // inclusive edges
        {45, 45, MOUSE_RIGHT, REPEAT_IDLE, -1},  // a left-only row
        {45, 45, MOUSE_LEFT, REPEAT_IDLE, 3},   {60, 60, MOUSE_LEFT, REPEAT_IDLE, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowFor(c.x, c.y, c.buttons, c.held), c.row) << c.x << "," << c.y;
}

// The Explorer's table: the network window first, PAGE only strictly inside, the buttons with
// the left button alone.
TEST(ClickTable, ExplorerRowsInOrder) {
    auto row = [](int x, int y, int16_t buttons, int16_t held) {
        const ClickRow* r =
            findClickRow(EXPLORER_CLICK_ROWS, EXPLORER_CLICK_ROW_COUNT, x, y, buttons, held);
        return r == nullptr ? 0 : static_cast<int>(r - EXPLORER_CLICK_ROWS) + 1;
    };
    EXPECT_EQ(EXPLORER_CLICK_ROW_COUNT, 15);
    EXPECT_EQ(row(300, 150, MOUSE_BOTH, REPEAT_ALPHA), 1);
    EXPECT_EQ(row(40, 150, MOUSE_LEFT, REPEAT_IDLE), 0);
    EXPECT_EQ(row(100, 310, MOUSE_BOTH, REPEAT_IDLE), 2);
    EXPECT_EQ(row(100, 353, MOUSE_BOTH, REPEAT_IDLE), 0);
    EXPECT_EQ(row(277, 355, MOUSE_LEFT, REPEAT_EPOCHS), 10);
    EXPECT_EQ(row(277, 385, MOUSE_LEFT, REPEAT_EPOCHS), 0);
    EXPECT_EQ(row(397, 437, MOUSE_RIGHT, REPEAT_PAGE), 12);
    EXPECT_EQ(row(420, 437, MOUSE_RIGHT, REPEAT_IDLE), 0);
    EXPECT_EQ(row(242, 412, MOUSE_LEFT, REPEAT_IDLE), 13);
    EXPECT_EQ(row(242, 412, MOUSE_RIGHT, REPEAT_IDLE), 0);
    EXPECT_EQ(row(344, 420, MOUSE_LEFT, REPEAT_IDLE), 14);
    EXPECT_EQ(row(240, 445, MOUSE_LEFT, REPEAT_IDLE), 15);
}

}  // namespace

namespace {

// The codes each mode handles itself give 0 and change nothing; Exit ends the program with exit
// code 0.
TEST(MenuDispatcher, ModeCommandsPassAndExitEnds) {
    for (MenuCommand command :
         {MENU_STRUCTURE_CHANGE, MENU_NET_RESET, MENU_EXPLORER, MENU_TESTER, NO_COMMAND}) {
        EXPECT_EQ(dispatchMenuCommand(command), 0) << command;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(exitCodeOf([] { dispatchMenuCommand(MENU_EXIT); }), 0);
    testing::internal::GetCapturedStdout();
}

}  // namespace
