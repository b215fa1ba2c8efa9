// The hover-driven menu bar at the top of the screen and its pull-down menus.
//
// The controllers ask on every pass whether the pointer rests on an item of the bar
// (`menuBarHit`); if so `runMenu` highlights the item, opens its pull-down beneath it and follows
// the pointer until a command is chosen with the left button or the pointer leaves the item and
// its menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/screen.h"
#include "gui/windows.h"

// The command chosen in a pull-down menu; NO_COMMAND when nothing was chosen.
enum MenuCommand : int16_t {
    MENU_STRUCTURE_LOAD = 0,
    MENU_STRUCTURE_SAVE = 1,
    MENU_STRUCTURE_CHANGE = 2,
    MENU_NET_LOAD = 3,
    MENU_NET_SAVE = 4,
    MENU_NET_RESET = 5,
    MENU_EXPLORER = 6,
    MENU_TESTER = 7,
    MENU_DOS_SHELL = 8,
    MENU_EXIT = 9,
    MENU_HELP = 10,
    MENU_ABOUT = 11,
    NO_COMMAND = 12,
};

// One pull-down menu: its items and their commands; the rest is computed by layoutPullDown and
// held while the menu is open.
struct PullDownMenu {
    const ColourScheme* scheme = nullptr;  // colours of the menu
    int16_t margin = 0;                    // space between the frame and the text
    std::vector<std::string> items;        // item texts, top to bottom
    std::vector<MenuCommand> commands;     // command of each item
    Rect rect = {0, 0, 0, 0};              // the menu without its shadow
    int16_t count = 0;                     // number of items
    Rect textArea = {0, 0, 0, 0};          // where the items are drawn and tracked
    int16_t lineHeight = 0;                // pitch of the items
    SavedArea saved;                       // the screen beneath, while open
};

// A menu bar across the top of the screen with one pull-down menu per item. The last item is
// drawn right-aligned; the stretch between it and the item before it belongs to no item.
struct MenuBar {
    const ColourScheme* scheme = nullptr;  // colours of the bar
    int16_t x1 = 0, y1 = 0;                // top-left corner
    int16_t margin = 0;                    // space around the item texts
    std::vector<std::string> items;        // item texts, left to right
    std::vector<PullDownMenu> pullDowns;   // menu of each item
    int16_t x2 = 0, y2 = 0;                // bottom-right corner (computed by drawMenuBar)
    int16_t count = 0;                     // number of items
    Rect textArea = {0, 0, 0, 0};          // the part of the bar that reacts to the pointer
    int16_t itemHeight = 0;                // text height of the items
    std::vector<int16_t> pos;              // count + 2 x-coordinates of the items (see .cpp)
};

// The program's menu bar with its five menus.
extern MenuBar mainMenuBar;

// Computes the bar's layout and draws it; must run before menuBarHit and runMenu.
void drawMenuBar(MenuBar& bar);
// Draws mainMenuBar in its place at the top of the screen.
void drawMainMenuBar();
// True when (x, y) lies in the bar's text area and not in the gap before the last item.
bool menuBarHit(const MenuBar& bar, int x, int y);
// The index of the bar item under x.
int menuItemUnder(const MenuBar& bar, int x);
// Opens the menu of the item under (x, y) and follows the pointer; the chosen command or
// NO_COMMAND when the pointer left the item and its menu.
MenuCommand runMenu(MenuBar& bar, int x, int y);

void layoutPullDown(PullDownMenu& menu, int x, int y);
// Saves the screen beneath and draws the menu; ends the program when it cannot save.
void openPullDown(PullDownMenu& menu);
// Gives the screen back and takes the screen-save reserve again.
void closePullDown(PullDownMenu& menu);
// Follows the pointer over the items from (x, y); the command of the item on which the left
// button went down, or NO_COMMAND when the pointer left the text area first.
MenuCommand trackPullDown(PullDownMenu& menu, int x, int y);
