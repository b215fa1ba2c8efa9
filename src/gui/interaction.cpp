#include "gui/interaction.h"

#include "platform/input.h"

void (*clickLoopPassHook)(const ClickLoop& loop) = nullptr;

namespace {

bool buttonsMatch(ClickButtons rule, int16_t buttons) {
    switch (rule) {
        case ANY_BUTTON:
            return buttons != MOUSE_NONE;
        case LEFT_OR_RIGHT:
            return buttons == MOUSE_LEFT || buttons == MOUSE_RIGHT;
        case LEFT_BUTTON:
            return buttons == MOUSE_LEFT;
    }
    return false;
}

bool repeatMatches(const ClickRow& row, const HoldRecord& hold) {
    if (row.repeat == REPEAT_ANY || hold.control == HELD_IDLE) return true;
    return row.repeat == hold.control && row.cell == hold.cell;
}

// Hands the waiting keys to the loop, or drops them: nothing typed where no screen listens
// stays queued for a later one (the DOS shell least of all).
void takeKeys(const ClickLoop& loop, Interaction& ui) {
    while (keyboardQueued()) {  // the pointer's read just before has pumped the input
        int key = readKey();
        if (key == 0) key = 256 + readKey();
        if (loop.onKey != nullptr) loop.onKey(ui, key);
    }
}

void runClickPass(const ClickLoop& loop, Interaction& ui, ClickRows& generated) {
    const ClickRow* row = nullptr;
    if (loop.cellRows != nullptr) {
        generated.clear();
        loop.cellRows(generated);
        row = findClickRow(generated.data(), static_cast<int>(generated.size()), ui.click.x,
                           ui.click.y, ui.click.buttons, ui.hold);
    }
    if (row == nullptr) {
        row = findClickRow(loop.rows, loop.rowCount, ui.click.x, ui.click.y, ui.click.buttons,
                           ui.hold);
    }
    if (row == nullptr) {
        releaseHold(ui);
        return;
    }
    row->action(ui, *row);
    if (ui.hold.control == HELD_IDLE) waitButtonsUp();
}

}  // namespace

const ClickRow* findClickRow(const ClickRow* rows, int count, int x, int y, int16_t buttons,
                             const HoldRecord& hold) {
    for (int i = 0; i < count; ++i) {
        const ClickRow& row = rows[i];
        const bool inside = row.areaRule == STRICTLY_INSIDE ? containsStrict(row.area, x, y)
                                                            : contains(row.area, x, y);
        if (inside && buttonsMatch(row.buttons, buttons) && repeatMatches(row, hold)) return &row;
    }
    return nullptr;
}

void runClickLoop(const ClickLoop& loop, Interaction& ui) {
    ClickRows generated;
    ui.leave = false;
    while (!ui.leave) {
        if (clickLoopPassHook != nullptr) clickLoopPassHook(loop);
        if (loop.beforeClick != nullptr && loop.beforeClick(ui)) {
            ui.hold = HoldRecord{};
            continue;
        }
        takeKeys(loop, ui);
        if (ui.leave) break;
        ui.click = readPointer();
        // A new press starts afresh; a hold lasts only while its button stays down.
        if (ui.click.freshPress || ui.click.buttons == MOUSE_NONE) ui.hold = HoldRecord{};
        if (ui.click.buttons == MOUSE_NONE) continue;
        runClickPass(loop, ui, generated);
    }
}

void holdPause(Interaction& ui, const ClickRow& row, const RepeatTiming& timing) {
    delayMs(timing.stepMs);
    // A click already over has nothing to repeat: the loop goes on to the next press at once.
    if (ui.hold.control == HELD_IDLE && mouseDriverButtonsNow() != MOUSE_NONE) {
        delayMs(timing.firstPauseMs);
        ui.hold = {row.repeat, row.cell};
    }
}

void releaseHold(Interaction& ui) {
    waitButtonsUp();
    ui.hold = HoldRecord{};
}
