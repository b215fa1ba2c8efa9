// The one loop skeleton and the mouse as a driver keeps it: which row acts for a click and a
// hold, the stepping pauses, and clicks whose press and release fall between two polls.
#include <gtest/gtest.h>

#include "gui/interaction.h"
#include "support/headless.h"

namespace {

constexpr int16_t STEPPER = 4, OTHER = 5;

void nothing(Interaction&, const ClickRow&) {}

const ClickRow ROWS[] = {
    {{10, 10, 20, 20}, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_ANY, nothing},          // 0
    {{10, 10, 30, 30}, EDGES_INCLUDED, LEFT_OR_RIGHT, HELD_IDLE, nothing},         // 1
    {{10, 10, 30, 30}, EDGES_INCLUDED, ANY_BUTTON, STEPPER, nothing},              // 2
    {{40, 40, 50, 50}, EDGES_INCLUDED, LEFT_BUTTON, HELD_IDLE, nothing},           // 3
    {{60, 60, 70, 70}, EDGES_INCLUDED, ANY_BUTTON, STEPPER, nothing, 7},           // 4: cell 7
    {{60, 60, 70, 70}, EDGES_INCLUDED, ANY_BUTTON, REPEAT_ANY, nothing, NO_CELL},  // 5
};

int rowFor(int x, int y, int16_t buttons, HoldRecord hold) {
    const ClickRow* row = findClickRow(ROWS, 6, x, y, buttons, hold);
    return row == nullptr ? -1 : static_cast<int>(row - ROWS);
}

TEST(ClickTable, FirstRowWhoseAreaButtonsAndHoldAgreeActs) {
    const HoldRecord idle{}, stepper{STEPPER, NO_CELL}, other{OTHER, NO_CELL};
    const struct {
        int x, y;
        int16_t buttons;
        HoldRecord hold;
        int row;
    } cases[] = {
        {15, 15, MOUSE_BOTH, other, 0},    // any buttons, any hold
        {10, 15, MOUSE_LEFT, idle, 1},     // the strict row's edge goes to the next row
        {10, 15, MOUSE_BOTH, idle, 2},     // both buttons skip a left-or-right row
        {25, 25, MOUSE_LEFT, stepper, 2},  // a stepper's own hold
        {25, 25, MOUSE_LEFT, other, -1},   // another control's hold: no row
        {30, 30, MOUSE_RIGHT, idle, 1},    // inclusive edges
        {45, 45, MOUSE_RIGHT, idle, -1},   // a left-only row
        {45, 45, MOUSE_LEFT, idle, 3},
        {65, 65, MOUSE_LEFT, {STEPPER, 7}, 4},  // the held cell itself
        {65, 65, MOUSE_LEFT, {STEPPER, 8}, 5},  // another cell of the same control: not it
        {80, 80, MOUSE_LEFT, idle, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowFor(c.x, c.y, c.buttons, c.hold), c.row) << c.x << "," << c.y;
}

// --------------------------------------------------------------- a loop with every kind of row
struct Counts {
    int steps = 0, toggles = 0, cells[2] = {0, 0};
    int lastCell = -1;
};
Counts counts;

void stepRow(Interaction& ui, const ClickRow& row) {
    ++counts.steps;
    holdPause(ui, row, FIELD_REPEAT);
}
void toggleRow(Interaction&, const ClickRow&) {
    ++counts.toggles;
}
void cellRow(Interaction& ui, const ClickRow& row) {
    ++counts.cells[row.cell];
    holdPause(ui, row, FIELD_REPEAT);
}
void leaveRow(Interaction& ui, const ClickRow&) {
    ui.leave = true;
}
void twoCells(ClickRows& rows) {
    rows.push_back({{100, 100, 120, 110}, EDGES_INCLUDED, ANY_BUTTON, STEPPER, cellRow, 0});
    rows.push_back({{100, 120, 120, 130}, EDGES_INCLUDED, ANY_BUTTON, STEPPER, cellRow, 1});
}
const ClickRow LOOP_ROWS[] = {
    {{10, 10, 30, 30}, EDGES_INCLUDED, ANY_BUTTON, STEPPER, stepRow},
    {{40, 10, 60, 30}, EDGES_INCLUDED, LEFT_OR_RIGHT, HELD_IDLE, toggleRow},
    {{600, 10, 620, 30}, EDGES_INCLUDED, LEFT_BUTTON, HELD_IDLE, leaveRow},
};

Counts runLoop(const std::string& script) {
    openHeadlessDesktop();
    counts = Counts{};
    ClickLoop loop;
    loop.rows = LOOP_ROWS;
    loop.rowCount = 3;
    loop.cellRows = twoCells;
    runScripted(script, [&] {
        Interaction ui;
        runClickLoop(loop, ui);
    });
    return counts;
}

// A touchpad's tap delivers the press and the release to one poll: each is one click, however
// many come between two passes of the loop, and reading the pointer first loses none.
TEST(ClickLoop, EveryZeroLengthClickActsOnce) {
    std::string taps;
    for (int i = 0; i < 20; ++i)
        taps += "tap 20 20\nwait 5\n";
    for (int i = 0; i < 7; ++i)
        taps += "tap 50 20\ntap 50 20 right\nwait 3\n";
    taps += "tap 110 105\ntap 110 125\ntap 110 125\n";
    const Counts c = runLoop(taps + "wait 3000\nmove 300 300\n");
    EXPECT_EQ(c.steps, 20);
    EXPECT_EQ(c.toggles, 14);
    EXPECT_EQ(c.cells[0], 1);
    EXPECT_EQ(c.cells[1], 2);
}

// A held stepper: once, again after 265 ms, then every 65 ms; its hold keeps the other cell from
// stepping when the pointer slides onto it, and the release ends it.
TEST(ClickLoop, HeldStepperRepeatsOnItsOwnCell) {
    const Counts c = runLoop(
        "move 110 105\nwait 10\npress left\nwait 500\nmove 110 125\nwait 300\nrelease left\n"
        "wait 100\npress left\nwait 10\nrelease left\nwait 1000\n");
    // 0 ms, 265, 330, 395, 460: five steps of cell 0 in the first 500 ms; none of cell 1 while
    // cell 0's hold lasts; one more of cell 1 after the new press.
    EXPECT_EQ(c.cells[0], 5);
    EXPECT_EQ(c.cells[1], 1);
}

TEST(ClickLoop, ExitRowEndsTheLoopAndKeysAreDropped) {
    openHeadlessDesktop();
    ClickLoop loop;
    loop.rows = LOOP_ROWS;
    loop.rowCount = 3;
    bool ended = false;
    const bool exhausted = runScripted("type touch LEAKED\nkey 13\nwait 50\ntap 610 20\n", [&] {
        Interaction ui;
        runClickLoop(loop, ui);
        ended = true;
    });
    EXPECT_FALSE(exhausted);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(keyAvailable());
}

// The pauses after a step: the first of a held press 265 ms (file dialog arrows 150 ms), then
// 65 ms (50 ms); a click already over pauses only the step.
TEST(Stepping, PausesAfterAStep) {
    const struct {
        RepeatTiming timing;
        uint64_t first, next;
    } cases[] = {{FIELD_REPEAT, 265, 65}, {ARROW_REPEAT, 150, 50}};
    const ClickRow row{{0, 0, 0, 0}, EDGES_INCLUDED, ANY_BUTTON, STEPPER, nothing};
    for (const auto& c : cases) {
        openHeadlessDesktop();
        loadScript(parseScript("press left\n"));
        pumpInput();
        const uint64_t start = virtualMillis();
        Interaction ui;
        holdPause(ui, row, c.timing);
        EXPECT_EQ(virtualMillis() - start, c.first);
        EXPECT_EQ(ui.hold.control, STEPPER);
        holdPause(ui, row, c.timing);
        EXPECT_EQ(virtualMillis() - start, c.first + c.next);
        resetInputState();
        Interaction over;
        const uint64_t before = virtualMillis();
        holdPause(over, row, c.timing);
        EXPECT_EQ(virtualMillis() - before, static_cast<uint64_t>(c.timing.stepMs));
        EXPECT_EQ(over.hold.control, HELD_IDLE);
        clearScript();
    }
}

}  // namespace
