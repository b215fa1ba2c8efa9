// The one loop skeleton of every screen that waits for clicks, and the interaction record it owns.
//
// A screen is a click table (data) and a few actions. Each pass of `runClickLoop` gives the
// loop's `beforeClick` hook the first look at the pointer (the work modes run the menu bar
// there), drops the keys the screen has no use for (or hands them to `onKey`), then asks for the
// buttons. With a button down, the first row whose area, buttons and repeat rule hold acts; when
// none does, the loop waits for the release and ends any hold. After a row acted with nothing
// held, the loop waits for the release too, so one click acts once; a stepping row that made the
// hold its own acts again on the next pass while the button stays down (gui/stepping.h).
//
// Everything the loop knows about the clicks in flight lives in one `Interaction` record, which
// the loop's owner creates and every action receives: the click being handled and the hold (the
// held control and cell). No held state lives in globals or in the work-mode records.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/screen.h"
#include "gui/stepping.h"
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

// A row's repeat rule: HELD_IDLE acts on a fresh click only (nothing held); a control's own
// value acts while nothing or that control is held (the stepper rule); REPEAT_ANY always acts
// and lets its action decide.
constexpr int16_t REPEAT_ANY = -1;
// A row that stands for no cell of a table.
constexpr int16_t NO_CELL = -1;

// What a held button is doing.
struct HoldRecord {
    int16_t control = HELD_IDLE;  // own repeat value of the control being stepped
    int16_t cell = NO_CELL;       // the cell of that control being stepped (tables)
};

// The record of one running loop: the click being handled, the hold, and the loop's end.
struct Interaction {
    PointerRead click{};  // pointer and buttons of the pass being handled
    HoldRecord hold;      // the held control and cell
    bool leave = false;   // set by an action: the loop ends after this pass
};

struct ClickRow;
using ClickAction = void (*)(Interaction& ui, const ClickRow& row);

// One row of a click table.
struct ClickRow {
    Rect area;             // where the pointer must be
    ClickArea areaRule;    // edges included or not
    ClickButtons buttons;  // which buttons it answers
    int16_t repeat;        // the repeat rule above
    ClickAction action;
    int16_t cell = NO_CELL;  // the cell the row stands for: a hold on another cell blocks it
    int16_t value = 0;       // an argument of the action (which field, which button)
};

using ClickRows = std::vector<ClickRow>;

// One screen's loop.
struct ClickLoop {
    const ClickRow* rows = nullptr;  // the fixed click table, tested in order
    int rowCount = 0;
    // Rows generated from a layout (one per cell), tested before the fixed ones. Null: none.
    void (*cellRows)(ClickRows& rows) = nullptr;
    // The first look at each pass; true when it took the pass (the menu bar). Null: none.
    bool (*beforeClick)(Interaction& ui) = nullptr;
    // A key typed while the loop waits (an extended key arrives as 0 then its code, read here
    // as 256 + code). Null: keys are dropped.
    void (*onKey)(Interaction& ui, int key) = nullptr;
};

// Runs `loop` on `ui` until an action sets ui.leave.
void runClickLoop(const ClickLoop& loop, Interaction& ui);
// Test hook: called at the start of each pass of every running loop, where no action is under
// way. Null: none.
extern void (*clickLoopPassHook)(const ClickLoop& loop);

// The first row of `rows` that acts for the pointer at (x, y) with `buttons` down and `hold`;
// null when none does.
const ClickRow* findClickRow(const ClickRow* rows, int count, int x, int y, int16_t buttons,
                             const HoldRecord& hold);

// After a stepping row changed and redrew its value: the step's pause, and the first one longer
// while the hold was idle, which then becomes the row's control and cell.
void holdPause(Interaction& ui, const ClickRow& row, const RepeatTiming& timing);
// Waits for every button's release and ends the hold.
void releaseHold(Interaction& ui);
