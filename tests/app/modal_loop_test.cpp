// The click tables of the work modes and the menu dispatcher.
#include <gtest/gtest.h>

#include "app/explorer.h"
#include "app/menu_commands.h"
#include "app/modal_loop.h"
#include "app/parameter_edit.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "support/headless.h"

namespace {

// The Explorer's table: the network window's rows first (one per editable cell, alpha, the
// decision parameter, the rest of the window), then the panel's rows; PAGE only strictly inside,
// the buttons with the left button alone.
TEST(ClickTable, ExplorerRowsInOrder) {
    ClickRows rows;
    appendNetworkValueRows(rows);
    const int networkRows = static_cast<int>(rows.size());
    EXPECT_EQ(networkRows, 3 * netDefinition.numModules + 3);
    rows.insert(rows.end(), EXPLORER_CLICK_ROWS, EXPLORER_CLICK_ROWS + EXPLORER_CLICK_ROW_COUNT);
    // 0 for no row, 1.. for the panel's rows, -1 for the network window's.
    auto row = [&](int x, int y, int16_t buttons, int16_t held) {
        const ClickRow* r = findClickRow(rows.data(), static_cast<int>(rows.size()), x, y, buttons,
                                         HoldRecord{held, NO_CELL});
        if (r == nullptr) return 0;
        const int index = static_cast<int>(r - rows.data());
        return index < networkRows ? -1 : index - networkRows + 1;
    };
    EXPECT_EQ(EXPLORER_CLICK_ROW_COUNT, 14);
    EXPECT_EQ(row(300, 150, MOUSE_BOTH, REPEAT_ALPHA), -1);
    EXPECT_EQ(row(40, 150, MOUSE_LEFT, REPEAT_IDLE), 0);
    EXPECT_EQ(row(100, 310, MOUSE_BOTH, REPEAT_IDLE), 1);
    EXPECT_EQ(row(100, 353, MOUSE_BOTH, REPEAT_IDLE), 0);
    EXPECT_EQ(row(277, 355, MOUSE_LEFT, REPEAT_EPOCHS), 9);
    EXPECT_EQ(row(277, 385, MOUSE_LEFT, REPEAT_EPOCHS), 0);
    EXPECT_EQ(row(397, 437, MOUSE_RIGHT, REPEAT_PAGE), 11);
    EXPECT_EQ(row(420, 437, MOUSE_RIGHT, REPEAT_IDLE), 0);
    EXPECT_EQ(row(242, 412, MOUSE_LEFT, REPEAT_IDLE), 12);
    EXPECT_EQ(row(242, 412, MOUSE_RIGHT, REPEAT_IDLE), 0);
    EXPECT_EQ(row(344, 420, MOUSE_LEFT, REPEAT_IDLE), 13);
    EXPECT_EQ(row(240, 445, MOUSE_LEFT, REPEAT_IDLE), 14);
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
