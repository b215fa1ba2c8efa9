// The ground the work modes share: one loop skeleton, click tables as data, and one full-screen
// rebuild.
//
// Every work mode (the Explorer, the Tester, the structure editor) is a modal loop of one shape.
// Each pass reads the pointer; over the menu bar the menu runs and its command goes first to
// `dispatchMenuCommand` (the commands that act alike in every mode), then to the mode's own
// handler. Otherwise, with a button down, the first row of the mode's click table whose area,
// buttons and repeat condition hold acts; when none does, the loop waits for the buttons'
// release and ends any repeat. After a row acted with no repeat running, the loop waits for the
// release too, so one click acts once; a stepping row that made the repeat its own is acted on
// again on the next pass while the button stays down (gui/stepping.h).
//
// The mouse cursor: a drawing routine that hides it shows it again before it returns; a routine
// that only reports an error leaves the cursor as it found it.
#pragma once

#include <cstdint>

#include "gui/menubar.h"
#include "gui/windows.h"

// The buttons a click row answers.
enum ClickButtons : uint8_t {
    ANY_BUTTON,     // left, right or both
    LEFT_OR_RIGHT,  // one button alone; a both-buttons click does not match
    LEFT_BUTTON,    // the left button alone
};

// How a click row's area is tested.
enum ClickArea : uint8_t {
    EDGES_INCLUDED,   // x1 <= x <= x2 and y1 <= y <= y2
    STRICTLY_INSIDE,  // the edges do not count
};

// Any value of the repeat: the row's action decides itself.
constexpr int16_t REPEAT_ANY = -1;

// One row of a click table.
struct ClickRow {
    Rect area;             // where the pointer must be
    ClickArea areaRule;    // edges included or not
    ClickButtons buttons;  // which buttons it answers
    int16_t repeat;        // its own repeat value: it acts when the held value is idle
                           // or this one; REPEAT_IDLE: only when idle; REPEAT_ANY: always
    void (*action)(int16_t buttons);  // gets the buttons down (1 left, 2 right, 3 both)
};

// One mode's loop.
struct ModeLoop {
    const ClickRow* rows;  // the click table, tested in order
    int rowCount;
    // The mode's own handling of a menu command, after the dispatcher; `loaded` is the
    // dispatcher's result (1 when a structure or a net was loaded). Null: nothing more.
    void (*onMenuCommand)(MenuCommand command, int16_t loaded);
    // True for the commands the mode handles in place of the dispatcher (the structure editor's
    // loads). Null: the dispatcher sees every command.
    bool (*handlesBeforeDispatch)(MenuCommand command);
};

// Runs `mode` until one of its actions or handlers calls leaveModalLoop. Loops nest: each
// leaves only itself.
void runModalLoop(const ModeLoop& mode);
// Ends the innermost running loop after the current pass.
void leaveModalLoop();
// Test hook: called with the running loop at the start of each of its passes, where no action is
// under way. Null: none.
extern void (*modalLoopPassHook)(const ModeLoop& mode);

// The first row of `rows` that acts for the pointer at (x, y) with `buttons` down and the held
// repeat value `held`; null when none does.
const ClickRow* findClickRow(const ClickRow* rows, int count, int x, int y, int16_t buttons,
                             int16_t held);

// The active mode's panel, drawn last by rebuildScreen (the Explorer panel, the Tester panel).
void setActivePanel(void (*drawPanel)());
void (*activePanel())();
// The one full-screen rebuild, after the text screen, the DOS shell, the help viewer and the net
// view: graphics mode again, the desktop, the menu bar, the network window, the Net Input
// windows and the active mode's panel.
void rebuildScreen();
