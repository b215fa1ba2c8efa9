// The hover menu bar and its pull-down menus, driven by scripted pointer moves and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/menubar.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

// Bar items in the order the tests index them. HELP sits past the gap, whose left edge is
// pos[count - 1], so its point is taken from pos[count] and not from pos[HELP].
enum BarItem { STRUCTURE, NET, OPERATING, DOS, HELP };

// A last event that changes nothing, so that the code may still poll after the input before it
// (the run ends at an idle poll only once every event has been delivered).
const char* const SETTLE = "wait 20\nrelease left\n";

// Each test starts from a fresh headless desktop with the main menu bar drawn. The loops call
// SetUp again by hand so that every case starts from that same screen.
class MenuBarTest : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        drawMainMenuBar();
    }
    void TearDown() override { clearScript(); }

    static const MenuBar& bar() { return mainMenuBar; }
    // A point well inside bar item `item`.
    static int itemX(int item) {
        // The +10 keeps the point clear of an item's first pixel. For the last item, that pixel
        // opens nothing.
        return item == HELP ? bar().pos[bar().count] + 10 : bar().pos[item] + 10;
    }
    // A row that hits the bar in every test that uses it.
    static int barY() { return 10; }
    // The pull-down of `item` as it is placed when opened.
    static const PullDownMenu& menu(int item) { return bar().pullDowns[item]; }
    // Row y inside pull-down item `row` (menu must have been opened once).
    static int rowY(int item, int row) {
        // Gives the middle of the row: the text area's top, plus whole rows, plus half a line. For
        // example, y1 100, lineHeight 16 and row 1 give 100 + 16 + 8 = 124.
        return menu(item).textArea.y1 + row * menu(item).lineHeight + menu(item).lineHeight / 2;
    }
    static std::string move(int x, int y) {
        // The wait after each move lets the menu loop poll the new position before the next event
        // arrives.
        return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 10\n";
    }

    // Opens the menu under (x, y) as a controller would and replays `script`. True when the
    // menu was still open when the script ran out.
    bool runMenuWith(int x, int y, const std::string& script) {
        // The pointer is placed first so that runMenu starts with it already over the item that
        // (x, y) names.
        setMousePosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
        // -1 is a sentinel. It survives only if runMenu has not returned when the script runs out.
        command = static_cast<MenuCommand>(-1);
        return runScripted(script, [&] { command = runMenu(mainMenuBar, x, y); });
    }

    // Opens and closes `item`'s menu once so that its layout is known.
    void learnLayout(int item) { runMenuWith(itemX(item), barY(), move(itemX(item), 1)); }

    // A copy of the whole framebuffer, taken so a closed menu can be checked for restoring every
    // pixel.
    static std::vector<uint8_t> screen() {
        return std::vector<uint8_t>(framebufferPixels(),
                                    framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    }

    // Holds runMenu's result, or the -1 sentinel while it is still running.
    MenuCommand command = NO_COMMAND;
};

// The gap's first pixel, its middle and the last item's first pixel all miss. The pixel just
// before the gap still hits DOS, and the one after the last item's edge hits HELP.
TEST_F(MenuBarTest, GapBeforeTheLastItemAndItsFirstPixelOpenNothing) {
    const int lastLeft = bar().pos[bar().count];
    const int gapLeft = bar().pos[bar().count - 1];
    const struct {
        int x;
        bool hit;
        int item;
    } cases[] = {
        {gapLeft - 1, true, DOS}, {gapLeft, false, -1},       {(gapLeft + lastLeft) / 2, false, -1},
        {lastLeft, false, -1},    {lastLeft + 1, true, HELP}, {bar().pos[0], true, STRUCTURE}};
    // menuItemUnder is only asked about points that hit the bar.
    for (const auto& c : cases) {
        EXPECT_EQ(menuBarHit(bar(), c.x, barY()), c.hit) << c.x;
        if (c.hit) {
            EXPECT_EQ(menuItemUnder(bar(), c.x), c.item) << c.x;
        }
    }
    // The rows just above and just below the text area miss, even at an item's x.
    EXPECT_FALSE(menuBarHit(bar(), itemX(NET), bar().textArea.y1 - 1));
    EXPECT_FALSE(menuBarHit(bar(), itemX(NET), bar().textArea.y2 + 1));
}

TEST_F(MenuBarTest, HelpMenuEndsEightPixelsShortOfTheTextArea) {
    // An empty script leaves runMenu still waiting, so the pull-down is on screen when the pixels
    // are read.
    EXPECT_TRUE(runMenuWith(bar().pos[bar().count] + 1, barY(), ""));
    const Rect& r = menu(HELP).rect;
    EXPECT_EQ(r.x2, bar().textArea.x2 - 8);
    EXPECT_EQ(r.y1, bar().y2 + 1);  // one pixel below the bar
    EXPECT_EQ(getPixel(r.x2, r.y1 + 5), WHITE);
    EXPECT_EQ(getPixel(r.x2 - 2, r.y1 + 5), LIGHTBLUE);
    EXPECT_EQ(getPixel(r.x1 - 1, r.y1 + 5), DARKGRAY);
    EXPECT_FALSE(reserveHeld());  // given up while a menu is open
}

// Each case replays a path from the NET item and checks whether the menu is still open when the
// input ends. A path that closes it must choose nothing, give back the screen and take the reserve
// again.
TEST_F(MenuBarTest, PointerPathsThatKeepTheMenuOpenOrCloseIt) {
    learnLayout(NET);
    const int x = itemX(NET);
    const PullDownMenu& m = menu(NET);
    const struct {
        const char* what;
        std::string script;
        bool staysOpen;
    } cases[] = {
        {"top row of the text area", move(x, bar().textArea.y1), true},
        {"row above the text area", move(x, bar().textArea.y1 - 1), false},
        {"bottom row of the bar", move(x, bar().y2), true},
        {"into the pull-down", move(x, bar().y2) + move(x, bar().y2 + 1) + move(x, rowY(NET, 1)),
         true},
        {"onto the pull-down's frame", move(x, rowY(NET, 1)) + move(m.rect.x1, rowY(NET, 1)), true},
        {"out of the pull-down", move(x, rowY(NET, 1)) + move(m.rect.x2 + 1, rowY(NET, 1)), false},
        {"onto the next bar item", move(itemX(OPERATING), barY()), false},
        {"into the gap", move(bar().pos[bar().count - 1], barY()), false},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::vector<uint8_t> before = screen();
        // SETTLE lets the menu loop poll after the last move, so a closing move is acted on before
        // the run ends.
        EXPECT_EQ(runMenuWith(x, barY(), c.script + SETTLE), c.staysOpen) << c.what;
        // An open menu has not returned, so there is no command, screen or reserve to check yet.
        if (c.staysOpen) continue;
        EXPECT_EQ(command, NO_COMMAND) << c.what;
        EXPECT_TRUE(screen() == before) << c.what << ": the screen was not given back";
        EXPECT_TRUE(reserveHeld()) << c.what;
    }
}

TEST_F(MenuBarTest, LeavingTheItemsForTheMarginRemovesTheHighlight) {
    learnLayout(DOS);
    const PullDownMenu& m = menu(DOS);
    // onMargin is 3 pixels left of the text area, inside the pull-down but off its items.
    const int onItem = m.textArea.x1 + 20, onMargin = m.textArea.x1 - 3, y = rowY(DOS, 1);
    const struct {
        std::string script;
        bool highlighted;
    } cases[] = {
        {move(onItem, y), true},
        {move(onItem, y) + move(onMargin, y), false},
        {move(onItem, y) + move(onMargin, y) + move(onItem, y), true},
    };
    for (const auto& c : cases) {
        SetUp();
        // The first move enters the pull-down just below the bar, keeping it open before the
        // case's own moves.
        EXPECT_TRUE(runMenuWith(itemX(DOS), barY(), move(onItem, bar().y2 + 2) + c.script));
        // Samples the first pixel of row 1: white when that row is highlighted, light blue when
        // not.
        const int fill = getPixel(m.textArea.x1, m.textArea.y1 + m.lineHeight);
        EXPECT_EQ(fill, c.highlighted ? WHITE : LIGHTBLUE) << c.script;
        EXPECT_EQ(getPixel(m.textArea.x1, m.textArea.y1), LIGHTBLUE);  // the other item
    }
}

TEST_F(MenuBarTest, LeftPressChoosesEveryItemsCommand) {
    const struct {
        int item, row;
        MenuCommand command;
    } cases[] = {
        {STRUCTURE, 0, MENU_STRUCTURE_LOAD},
        {STRUCTURE, 1, MENU_STRUCTURE_SAVE},
        {STRUCTURE, 2, MENU_STRUCTURE_CHANGE},
        {NET, 0, MENU_NET_LOAD},
        {NET, 1, MENU_NET_SAVE},
        {NET, 2, MENU_NET_RESET},
        {OPERATING, 0, MENU_EXPLORER},
        {OPERATING, 1, MENU_TESTER},
        {DOS, 0, MENU_DOS_SHELL},
        {DOS, 1, MENU_EXIT},
        {HELP, 0, MENU_HELP},
        {HELP, 1, MENU_ABOUT},
    };
    for (const auto& c : cases) {
        learnLayout(c.item);
        // The middle of the text area horizontally, so the press lands on the row whatever the
        // item widths are.
        const int x = (menu(c.item).textArea.x1 + menu(c.item).textArea.x2) / 2;
        // The path first goes to the bar's bottom row and only then down into the row, the same
        // route the open/close test shows keeping the menu open.
        const std::string script = move(itemX(c.item), bar().y2) + move(x, rowY(c.item, c.row)) +
                                   "press left\nwait 20\nrelease left\n";
        // False because runMenu returns on the left press, before the script ends.
        EXPECT_FALSE(runMenuWith(itemX(c.item), barY(), script));
        EXPECT_EQ(command, c.command) << c.item << "," << c.row;
        EXPECT_TRUE(reserveHeld());
    }
}

TEST_F(MenuBarTest, RightClickChoosesNothingAndTheMenuStaysOpen) {
    learnLayout(DOS);
    const int x = menu(DOS).textArea.x1 + 20;
    EXPECT_TRUE(runMenuWith(itemX(DOS), barY(),
                            move(x, bar().y2 + 2) + move(x, rowY(DOS, 1)) +
                                "press right\nwait 20\nrelease right\nwait 20\n" +
                                move(x + 1, rowY(DOS, 1))));
    // The sentinel is still there because a right press neither chooses nor closes.
    EXPECT_EQ(command, static_cast<MenuCommand>(-1));  // runMenu has not returned
}

TEST_F(MenuBarTest, OpenDosMenuWithExitHighlighted) {
    learnLayout(DOS);
    const int x = menu(DOS).textArea.x1 + 20;
    EXPECT_TRUE(runMenuWith(itemX(DOS), barY(), move(x, bar().y2 + 2) + move(x, rowY(DOS, 1))));
    EXPECT_TRUE(screenMatchesGolden("menu_dos_exit"));
}

}  // namespace
