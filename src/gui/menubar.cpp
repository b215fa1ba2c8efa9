// The hover-driven menu bar and its pull-down menus.
//
// Sections: the main menu bar, drawing the bar, hit tests, pull-down menus, running a menu.
#include "gui/menubar.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/process.h"

namespace {

constexpr int MENU_FONT_SIZE = 6;
constexpr int BAR_MARGIN = 5;
constexpr int PULL_DOWN_MARGIN = 10;
constexpr int LAST_MENU_INSET = 8;  // the last item's menu ends this far short of the text area
// The menus were laid out for a font whose top-justified text begins this many rows below the
// given y at size 6; our stroked font starts its capitals on y itself, so menu texts are drawn
// this much lower to sit inside their highlight and clear of the bar's frame.
constexpr int MENU_TEXT_DROP = 3;

PullDownMenu pullDown(std::vector<std::string> items, std::vector<MenuCommand> commands) {
    PullDownMenu menu;
    menu.scheme = &MENU_SCHEME;
    menu.margin = PULL_DOWN_MARGIN;
    menu.items = std::move(items);
    menu.commands = std::move(commands);
    return menu;
}

}  // namespace

// ---------------------------------------------------------------- the main menu bar
namespace {

MenuBar makeMainMenuBar() {
    MenuBar bar;
    bar.scheme = &MENU_BAR_SCHEME;
    bar.x1 = 0;
    bar.y1 = 0;
    bar.margin = BAR_MARGIN;
    bar.items = {"  Structure  ", "  Net  ", "  Operating  ", "  DOS  ", "  Help  "};
    bar.pullDowns.push_back(
        pullDown({"  Load  ", "  Save  ", "  Change  "},
                 {MENU_STRUCTURE_LOAD, MENU_STRUCTURE_SAVE, MENU_STRUCTURE_CHANGE}));
    bar.pullDowns.push_back(pullDown({"  Load  ", "  Save  ", "  Reset  "},
                                     {MENU_NET_LOAD, MENU_NET_SAVE, MENU_NET_RESET}));
    bar.pullDowns.push_back(pullDown({"  Explorer  ", "  Tester  "}, {MENU_EXPLORER, MENU_TESTER}));
    bar.pullDowns.push_back(pullDown({"  DOS shell  ", "  Exit  "}, {MENU_DOS_SHELL, MENU_EXIT}));
    bar.pullDowns.push_back(pullDown({"  Dorv  ", "  About  "}, {MENU_HELP, MENU_ABOUT}));
    return bar;
}

}  // namespace

MenuBar mainMenuBar = makeMainMenuBar();

// ---------------------------------------------------------------- drawing the bar
namespace {

int16_t i16(int value) {
    return static_cast<int16_t>(value);
}

void selectMenuFont() {
    selectSmallFont(MENU_FONT_SIZE, LEFT_TEXT, TOP_TEXT);
}

// pos[0] is the text area's left end and each item follows the one before; then the last item
// is moved against the right end: pos[count] is where it starts, pos[count + 1] the right end.
// The stretch from pos[count - 1] to pos[count] belongs to no item.
void layoutMenuBar(MenuBar& bar) {
    bar.itemHeight = i16(textHeight("L"));
    bar.count = i16(bar.items.size());
    bar.x2 = i16(getMaxX());
    bar.y2 = i16(bar.y1 + bar.itemHeight + 2 * bar.margin);
    bar.textArea = {i16(bar.x1 + 4), i16(bar.y1 + 2), i16(getMaxX() - 4),
                    i16(bar.y1 + bar.itemHeight + 2 * bar.margin - 2)};
    bar.pos.assign(bar.count + 2, 0);
    bar.pos[0] = bar.textArea.x1;
    for (int i = 0; i < bar.count; ++i)
        bar.pos[i + 1] = i16(bar.pos[i] + textWidth(bar.items[i]));
    bar.pos[bar.count] = i16(bar.textArea.x2 - textWidth(bar.items[bar.count - 1]));
    bar.pos[bar.count + 1] = bar.textArea.x2;
}

int itemLeft(const MenuBar& bar, int item) {
    return item == bar.count - 1 ? bar.pos[bar.count] : bar.pos[item];
}

int itemRight(const MenuBar& bar, int item) {
    return item == bar.count - 1 ? bar.pos[bar.count + 1] : bar.pos[item + 1];
}

// Draws a bar item, highlighted or not, over its own background.
void drawBarItem(const MenuBar& bar, int item, bool highlighted) {
    const ColourScheme& s = *bar.scheme;
    const int left = itemLeft(bar, item);
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    selectMenuFont();
    fillRect({i16(left), i16(bar.y1 + bar.margin), i16(itemRight(bar, item)),
              i16(bar.y1 + bar.itemHeight + 5)},
             highlighted ? s.accentFace : s.face);
    drawEmbossedText(left, bar.y1 + bar.margin - 3 + MENU_TEXT_DROP,
                     highlighted ? s.accentText : s.text,
                     highlighted ? s.accentShadow : s.textShadow, bar.items[item]);
}

}  // namespace

void drawMenuBar(MenuBar& bar) {
    const ColourScheme& s = *bar.scheme;
    const DrawSettingsKept kept;
    selectMenuFont();
    layoutMenuBar(bar);
    const Rect whole = {bar.x1, bar.y1, bar.x2, bar.y2};
    {
        const CursorHidden hidden;
        fillRect(whole, s.face);
    }
    for (int i = 0; i < bar.count; ++i) {
        drawEmbossedText(itemLeft(bar, i), bar.y1 + bar.margin - 3 + MENU_TEXT_DROP, s.text,
                         s.textShadow, bar.items[i]);
    }
    drawFrame(whole, 3, BLACK);
    drawFrame(whole, 1, s.frame);
}

void drawMainMenuBar() {
    drawMenuBar(mainMenuBar);
}

// ---------------------------------------------------------------- hit tests
namespace {

bool inGap(const MenuBar& bar, int x) {
    return bar.pos[bar.count - 1] <= x && x <= bar.pos[bar.count];
}

// The region in which an open menu's bar item keeps it open: the whole bar below the text
// area's top, except the gap.
bool inBarRegion(const MenuBar& bar, int x, int y) {
    return bar.x1 <= x && x <= bar.x2 && bar.textArea.y1 <= y && y <= bar.y2 && !inGap(bar, x);
}

}  // namespace

bool menuBarHit(const MenuBar& bar, int x, int y) {
    return contains(bar.textArea, x, y) && !inGap(bar, x);
}

int menuItemUnder(const MenuBar& bar, int x) {
    int item = 0;
    for (int i = 1; i <= bar.count - 1; ++i) {
        if (bar.pos[i] <= x) ++item;
    }
    return item;
}

// ---------------------------------------------------------------- pull-down menus
namespace {

// Item i of an open menu, highlighted or not.
void drawPullDownItem(const PullDownMenu& menu, int item, bool highlighted) {
    const ColourScheme& s = *menu.scheme;
    const int y = menu.textArea.y1 + item * menu.lineHeight;
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    selectMenuFont();
    fillRect({menu.textArea.x1, i16(y - 1), menu.textArea.x2, i16(y + menu.lineHeight - 1)},
             highlighted ? s.accentFace : s.face);
    drawEmbossedText(menu.textArea.x1, y - 2 + MENU_TEXT_DROP, highlighted ? s.accentText : s.text,
                     highlighted ? s.accentShadow : s.textShadow, menu.items[item]);
}

// The item under row y (y = text top gives item 0).
int pullDownItemAt(const PullDownMenu& menu, int y) {
    return (y - menu.textArea.y1 - 1) / menu.lineHeight;
}

void pointerAt(int& x, int& y) {
    int16_t px = 0, py = 0;
    mousePosition(px, py);
    x = px;
    y = py;
}

}  // namespace

void layoutPullDown(PullDownMenu& menu, int x, int y) {
    const DrawSettingsKept kept;  // the font is selected for measuring only
    selectMenuFont();
    menu.lineHeight = i16(textHeight("L") + 4);
    int widest = 0;
    for (const std::string& item : menu.items)
        widest = std::max(widest, textWidth(item));
    menu.count = i16(menu.items.size());
    const int m = menu.margin;
    const int textBottom = y + m + menu.count * menu.lineHeight;
    menu.textArea = {i16(x + m), i16(y + m), i16(x + widest + m), i16(textBottom)};
    menu.rect = {i16(x), i16(y), i16(x + widest + 2 * m), i16(textBottom + m)};
}

void openPullDown(PullDownMenu& menu) {
    releaseReserve();
    menu.saved = drawRaisedBox(menu.rect, *menu.scheme, 2, 10, true);
    if (!menu.saved) {
        hideMouse();  // for good: the program ends with the graphics mode
        closeGraphicsMode();
        exitProgram(1);
    }
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    selectMenuFont();
    for (int i = 0; i < menu.count; ++i) {
        const int y = menu.textArea.y1 + i * menu.lineHeight;
        drawEmbossedText(menu.textArea.x1, y - 2 + MENU_TEXT_DROP, menu.scheme->text,
                         menu.scheme->textShadow, menu.items[i]);
    }
}

void closePullDown(PullDownMenu& menu) {
    {
        const CursorHidden hidden;
        restoreArea(menu.rect.x1, menu.rect.y1, std::move(menu.saved));
    }
    reacquireReserve();  // its message, if memory is short, needs the cursor
}

MenuCommand trackPullDown(PullDownMenu& menu, int x, int y) {
    int item = pullDownItemAt(menu, y);
    drawPullDownItem(menu, item, true);
    int16_t state = MOUSE_NONE;
    while (contains(menu.textArea, x, y)) {
        state = mouseButtons();
        if (state == MOUSE_LEFT) break;
        const int now = pullDownItemAt(menu, y);
        if (now != item) {
            drawPullDownItem(menu, item, false);
            drawPullDownItem(menu, now, true);
            item = now;
        }
        pointerAt(x, y);
    }
    drawPullDownItem(menu, item, false);
    return state == MOUSE_LEFT ? menu.commands[item] : NO_COMMAND;
}

// ---------------------------------------------------------------- running a menu
namespace {

// Lays the item's menu out just below the bar: under the item, or for the last item ending a
// little short of the text area's right end.
void placePullDown(MenuBar& bar, int item) {
    PullDownMenu& menu = bar.pullDowns[item];
    const int y = bar.y1 + bar.itemHeight + 2 * bar.margin + 1;
    int x = bar.pos[item];
    if (item == bar.count - 1) {
        layoutPullDown(menu, 0, 0);
        x = bar.pos[bar.count + 1] - menu.rect.x2 - LAST_MENU_INSET;
    }
    layoutPullDown(menu, x, y);
}

}  // namespace

MenuCommand runMenu(MenuBar& bar, int x, int y) {
    const int item = menuItemUnder(bar, x);
    PullDownMenu& menu = bar.pullDowns[item];
    drawBarItem(bar, item, true);
    placePullDown(bar, item);
    openPullDown(menu);
    MenuCommand command = NO_COMMAND;
    while (command == NO_COMMAND && (inBarRegion(bar, x, y) || contains(menu.rect, x, y))) {
        if (inBarRegion(bar, x, y)) {
            if (menuBarHit(bar, x, y) && menuItemUnder(bar, x) != item) break;
            mouseButtons();  // a click on the bar itself has no use: it is dropped
            pointerAt(x, y);
            continue;
        }
        while (contains(menu.rect, x, y) && command == NO_COMMAND) {
            if (contains(menu.textArea, x, y)) command = trackPullDown(menu, x, y);
            pointerAt(x, y);
        }
        pointerAt(x, y);
    }
    closePullDown(menu);
    drawBarItem(bar, item, false);
    return command;
}
