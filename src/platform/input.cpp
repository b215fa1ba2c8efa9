// The mouse driver, the keyboard and the clock, emulated over the backend's input events.
//
// Sections: state, mouse driver, keyboard, clock, pumping and presenting, frame composition.
#include "platform/input.h"
#include "platform/day_clock.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/textscreen.h"

namespace {

// ---------------------------------------------------------------- state
constexpr int CURSOR_SIZE = 16;           // the graphics cursor is 16 x 16 pixels
constexpr int KEY_QUEUE_CAPACITY = 256;   // bytes waiting to be read
constexpr int MAX_WHEEL_NOTCHES = 32767;  // the wheel count is kept in 16 bits
constexpr int PRESS_QUEUE_CAPACITY = 64;  // presses kept until the program takes them
constexpr int FRAMES_PER_SECOND = 60;     // presents are limited to this rate

// The driver's default graphics cursor: the usual arrow with its tip at (0, 0).
constexpr uint16_t DEFAULT_ARROW[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
    0x10FF, 0x30FF, 0x787F, 0xF87F, 0xFC7F, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
    0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

// A press of one button, with the position where it happened.
struct PendingPress {
    int bit;  // 1 left, 2 right
    int x, y;
};

struct MouseDriver {
    int visibility = -1;       // visible at 0; hide lowers, show raises up to 0
    int x = SCREEN_WIDTH / 2;  // position in screen pixels, inside the range
    int y = SCREEN_HEIGHT / 2;
    int buttons = 0;                             // bit 0 left, bit 1 right: the buttons down now
    PendingPress presses[PRESS_QUEUE_CAPACITY];  // presses not yet taken, oldest first (ring)
    int pressHead = 0;                           // index of the oldest
    int pressCount = 0;                          // presses waiting
    int wheel = 0;           // wheel notches not yet taken (positive away from the user)
    int xMin = 0, yMin = 0;  // range the position is clamped to
    int xMax = SCREEN_WIDTH - 1, yMax = SCREEN_HEIGHT - 1;
    uint16_t masks[32] = {};           // 16 screen-mask rows, then 16 cursor-mask rows
    int hotX = 0, hotY = 0;            // hot spot inside the 16 x 16 cursor
    int horizontalMickeys = 8;         // speed: mickeys per 8 pixels (stored only: the
    int verticalMickeys = 16;          // real pointer moves in absolute positions)
    uint16_t textScreenMask = 0xFFFF;  // software text cursor: cell AND screen mask,
    uint16_t textCursorMask = 0x7700;  // then XOR cursor mask (attribute high byte)
    unsigned shapeVersion = 0;         // raised by every change of a cursor shape
};

struct KeyQueue {
    uint8_t bytes[KEY_QUEUE_CAPACITY];  // ring buffer
    int head = 0;                       // index of the oldest byte
    int count = 0;                      // bytes waiting
};

// What the window showed at the last present, to tell whether the frame changed since.
struct PresentedFrame {
    bool valid = false;               // false until the first present (or after an expose)
    bool textMode = false;            // a text screen was shown
    bool cursorVisible = false;       // the mouse cursor was drawn
    int cursorX = 0, cursorY = 0;     // at this position
    unsigned shapeVersion = 0;        // with this shape
    std::vector<TextCell> textCells;  // the text screen shown, row by row
    int textCursorRow = 0, textCursorColumn = 0;
    uint64_t checkSlot = ~uint64_t{0};  // the 1/60 s slot of the last check for changes
};

MouseDriver initialMouse() {
    MouseDriver driver;
    std::memcpy(driver.masks, DEFAULT_ARROW, sizeof driver.masks);
    return driver;
}

MouseDriver mouse = initialMouse();
KeyQueue keys;
PresentedFrame presented;
void (*closeHandler)() = nullptr;

void useDefaultArrow() {
    std::memcpy(mouse.masks, DEFAULT_ARROW, sizeof mouse.masks);
    mouse.hotX = 0;
    mouse.hotY = 0;
    ++mouse.shapeVersion;
}

void clampMouseToRange() {
    mouse.x = std::clamp(mouse.x, mouse.xMin, mouse.xMax);
    mouse.y = std::clamp(mouse.y, mouse.yMin, mouse.yMax);
}

void pumpEvents(bool idleWhenQuiet);

constexpr int ANY_PRESS = 3;

bool pressWaiting(int bit) {
    for (int i = 0; i < mouse.pressCount; ++i) {
        if (mouse.presses[(mouse.pressHead + i) % PRESS_QUEUE_CAPACITY].bit == bit) return true;
    }
    return false;
}

// Removes and returns the oldest waiting press of a button in `bits` ({0} when there is none).
PendingPress takeOldestPress(int bits) {
    for (int i = 0; i < mouse.pressCount; ++i) {
        const int index = (mouse.pressHead + i) % PRESS_QUEUE_CAPACITY;
        const PendingPress press = mouse.presses[index];
        if ((press.bit & bits) == 0) continue;
        for (int j = i; j > 0; --j) {  // close the gap from the oldest side
            const int to = (mouse.pressHead + j) % PRESS_QUEUE_CAPACITY;
            const int from = (mouse.pressHead + j - 1) % PRESS_QUEUE_CAPACITY;
            mouse.presses[to] = mouse.presses[from];
        }
        mouse.pressHead = (mouse.pressHead + 1) % PRESS_QUEUE_CAPACITY;
        --mouse.pressCount;
        return press;
    }
    return {0, 0, 0};
}

}  // namespace

// ---------------------------------------------------------------- mouse driver
int mouseDriverReset() {
    mouse.visibility = -1;
    mouse.xMin = 0;
    mouse.yMin = 0;
    mouse.xMax = SCREEN_WIDTH - 1;
    mouse.yMax = SCREEN_HEIGHT - 1;
    mouse.x = SCREEN_WIDTH / 2;
    mouse.y = SCREEN_HEIGHT / 2;
    mouse.horizontalMickeys = 8;
    mouse.verticalMickeys = 16;
    mouse.textScreenMask = 0xFFFF;
    mouse.textCursorMask = 0x7700;
    useDefaultArrow();
    return backendHasMouse() ? 2 : 0;
}

void mouseDriverShow() {
    if (mouse.visibility < 0) ++mouse.visibility;
}

void mouseDriverHide() {
    --mouse.visibility;
}

bool mouseDriverCursorVisible() {
    return mouse.visibility == 0;
}

void mouseDriverState(int& x, int& y, int& buttons) {
    pumpEvents(true);
    x = mouse.x;
    y = mouse.y;
    buttons = mouse.buttons;
}

// The oldest press not yet taken makes its button count as down, once: a click shorter than the
// polling interval is seen, and quick clicks are seen one by one, each where it happened. A
// press whose button is still held is taken with the other buttons held now (a chord); with no
// press waiting, the buttons held now are what the program sees.
MousePresses mouseDriverTakePresses() {
    pumpEvents(true);
    MousePresses taken;
    taken.x = mouse.x;
    taken.y = mouse.y;
    if (mouse.pressCount == 0) {
        taken.buttons = mouse.buttons;
        return taken;
    }
    const PendingPress press = takeOldestPress(ANY_PRESS);
    taken.fresh = true;
    // Its button may be down again for a later press: then this one is over.
    if ((mouse.buttons & press.bit) != 0 && !pressWaiting(press.bit)) {
        taken.buttons = mouse.buttons;
        // The other buttons of a chord are taken with it: their presses are part of this one.
        const int others = mouse.buttons & ~press.bit;
        for (int bit = 1; bit <= 2; bit <<= 1) {
            if ((others & bit) != 0) takeOldestPress(bit);
        }
    } else {  // already released: the click is where it began
        taken.buttons = press.bit;
        taken.x = press.x;
        taken.y = press.y;
    }
    return taken;
}

int mouseDriverButtonsNow() {
    return mouse.buttons;
}

int mouseDriverTakeWheel() {
    const int notches = mouse.wheel;
    mouse.wheel = 0;
    return notches;
}

void mouseDriverSetPosition(int x, int y) {
    mouse.x = x;
    mouse.y = y;
    clampMouseToRange();
    backendWarpPointer(mouse.x, mouse.y);
}

void mouseDriverSetRange(int xmin, int ymin, int xmax, int ymax) {
    mouse.xMin = std::min(xmin, xmax);
    mouse.xMax = std::max(xmin, xmax);
    mouse.yMin = std::min(ymin, ymax);
    mouse.yMax = std::max(ymin, ymax);
    clampMouseToRange();
}

void mouseDriverSetCursor(const uint16_t masks[32], int hotX, int hotY) {
    std::memcpy(mouse.masks, masks, sizeof mouse.masks);
    mouse.hotX = hotX;
    mouse.hotY = hotY;
    ++mouse.shapeVersion;
}

void mouseDriverSetSpeed(int horizontalMickeys, int verticalMickeys) {
    mouse.horizontalMickeys = horizontalMickeys;
    mouse.verticalMickeys = verticalMickeys;
}

void mouseDriverSetTextCursor(uint16_t screenMask, uint16_t cursorMask) {
    mouse.textScreenMask = screenMask;
    mouse.textCursorMask = cursorMask;
    ++mouse.shapeVersion;
}

// ---------------------------------------------------------------- keyboard
bool keyboardHit() {
    pumpEvents(false);
    return keys.count > 0;
}

bool keyboardQueued() {
    return keys.count > 0;
}

int keyboardRead() {
    while (keys.count == 0)
        pumpEvents(true);
    uint8_t byte = keys.bytes[keys.head];
    keys.head = (keys.head + 1) % KEY_QUEUE_CAPACITY;
    --keys.count;
    return byte;
}

// A full queue drops the byte, as the BIOS buffer drops keystrokes.
void keyboardPush(uint8_t byte) {
    if (keys.count == KEY_QUEUE_CAPACITY) return;
    keys.bytes[(keys.head + keys.count) % KEY_QUEUE_CAPACITY] = byte;
    ++keys.count;
}

void resetInputState() {
    mouse.buttons = 0;
    mouse.pressHead = 0;
    mouse.pressCount = 0;
    mouse.wheel = 0;
    keys.head = 0;
    keys.count = 0;
}

// ---------------------------------------------------------------- clock
long long calendarSeconds() {
    return backendCalendarSeconds();
}

uint32_t timerTicks() {
    return biosTicksFromMillis(backendMillisSinceMidnight());
}

// Each pass pumps the events (so the window stays alive and a close is seen) and sleeps at most
// what is left; headless, the sleeps and polls add up to exactly `ms` virtual milliseconds.
void delayMs(int ms) {
    if (ms <= 0) return;
    uint64_t end = backendMillis() + static_cast<uint64_t>(ms);
    for (;;) {
        pumpEvents(false);
        uint64_t now = backendMillis();
        if (now >= end) return;
        backendSleepMs(static_cast<int>(std::min<uint64_t>(end - now, 1)));
        if (backendMillis() >= end) return;
    }
}

// ---------------------------------------------------------------- pumping and presenting
namespace {

bool textScreenChanged() {
    int rows = textRows();
    if (presented.textCells.size() != static_cast<size_t>(rows * TEXT_COLUMNS)) return true;
    if (presented.textCursorRow != textCursorRow()) return true;
    if (presented.textCursorColumn != textCursorColumn()) return true;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            TextCell cell = textGetCell(row, column);
            const TextCell& old = presented.textCells[row * TEXT_COLUMNS + column];
            if (cell.character != old.character || cell.attribute != old.attribute) return true;
        }
    }
    return false;
}

bool frameChanged() {
    if (!presented.valid || framebufferDirty()) return true;
    if (presented.textMode != textModeActive()) return true;
    bool visible = mouseDriverCursorVisible();
    if (presented.cursorVisible != visible || presented.shapeVersion != mouse.shapeVersion) {
        return true;
    }
    if (visible && (presented.cursorX != mouse.x || presented.cursorY != mouse.y)) return true;
    return textModeActive() && textScreenChanged();
}

void rememberPresentedFrame() {
    presented.valid = true;
    presented.textMode = textModeActive();
    presented.cursorVisible = mouseDriverCursorVisible();
    presented.cursorX = mouse.x;
    presented.cursorY = mouse.y;
    presented.shapeVersion = mouse.shapeVersion;
    presented.textCells.clear();
    if (presented.textMode) {
        int rows = textRows();
        presented.textCells.reserve(rows * TEXT_COLUMNS);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < TEXT_COLUMNS; ++column) {
                presented.textCells.push_back(textGetCell(row, column));
            }
        }
        presented.textCursorRow = textCursorRow();
        presented.textCursorColumn = textCursorColumn();
    }
}

void presentFrame() {
    static std::vector<uint8_t> frame(SCREEN_WIDTH * SCREEN_HEIGHT);
    rememberPresentedFrame();
    composeFrame(frame.data());
    clearFramebufferDirty();  // after composing: the text cursor touches a cell while drawn
    uint8_t palette[16][3];
    bool text = textModeActive();  // text screens show the standard colours
    for (int i = 0; i < 16; ++i) {
        if (text) {
            textPaletteIndexToRgb(i, palette[i]);
        } else {
            paletteIndexToRgb(i, palette[i]);
        }
    }
    backendPresent(frame.data(), palette);
}

// Presents when the frame changed, looking at most once in each 1/60 s.
void presentIfChanged() {
    if (!backendShowsFrames() || !backendIsOpen()) return;
    uint64_t slot = backendMillis() * FRAMES_PER_SECOND / 1000;
    if (slot == presented.checkSlot) return;
    presented.checkSlot = slot;
    if (frameChanged()) presentFrame();
}

// Applies one event; true when the pump should stop here (the close handler came back).
bool applyEvent(const BackendEvent& event) {
    switch (event.kind) {
        case BackendEventKind::MOUSE_MOVE:
            mouse.x = event.x;
            mouse.y = event.y;
            clampMouseToRange();
            return false;
        case BackendEventKind::MOUSE_BUTTON: {
            if (event.button != 1 && event.button != 2) return false;
            const int bit = event.button;
            if (event.down && (mouse.buttons & bit) == 0) {
                mouse.buttons |= bit;
                if (mouse.pressCount < PRESS_QUEUE_CAPACITY) {  // a full queue drops the press
                    const int tail = (mouse.pressHead + mouse.pressCount) % PRESS_QUEUE_CAPACITY;
                    mouse.presses[tail] = {bit, mouse.x, mouse.y};
                    ++mouse.pressCount;
                }
            } else if (!event.down && (mouse.buttons & bit) != 0) {
                mouse.buttons &= ~bit;
            }
            return false;
        }
        case BackendEventKind::MOUSE_WHEEL:
            mouse.wheel = std::clamp(mouse.wheel + event.y, -MAX_WHEEL_NOTCHES, MAX_WHEEL_NOTCHES);
            return false;
        case BackendEventKind::KEY_BYTES:
            for (int i = 0; i < event.byteCount && i < 2; ++i)
                keyboardPush(event.bytes[i]);
            return false;
        case BackendEventKind::CLOSE:
            if (closeHandler) {
                closeHandler();
            } else {
                exitProgram(0);
            }
            return true;
        case BackendEventKind::EXPOSED:
            presented.valid = false;
            presented.checkSlot = ~uint64_t{0};
            return false;
    }
    return false;
}

void pumpEvents(bool idleWhenQuiet) {
    bool anything = false;
    BackendEvent event;
    while (backendPollEvent(event)) {
        anything = true;
        if (applyEvent(event)) break;
    }
    presentIfChanged();
    if (!anything && idleWhenQuiet) backendIdle();
}

}  // namespace

void pumpInput() {
    pumpEvents(true);
}

void presentNow() {
    if (!backendShowsFrames() || !backendIsOpen()) return;
    if (frameChanged()) presentFrame();
}

void setWindowCloseHandler(void (*handler)()) {
    closeHandler = handler;
}

void (*windowCloseHandler())() {
    return closeHandler;
}

// ---------------------------------------------------------------- frame composition
namespace {

bool maskBit(uint16_t word, int column) {
    return (word >> (15 - column)) & 1;
}

// The graphics cursor as the VGA draws it: each pixel ANDed with the screen mask (all four
// planes), then XORed with the cursor mask.
void drawGraphicsCursor(uint8_t* pixels) {
    int left = mouse.x - mouse.hotX;
    int top = mouse.y - mouse.hotY;
    for (int row = 0; row < CURSOR_SIZE; ++row) {
        int y = top + row;
        if (y < 0 || y >= SCREEN_HEIGHT) continue;
        for (int column = 0; column < CURSOR_SIZE; ++column) {
            int x = left + column;
            if (x < 0 || x >= SCREEN_WIDTH) continue;
            uint8_t& pixel = pixels[y * SCREEN_WIDTH + x];
            if (!maskBit(mouse.masks[row], column)) pixel = 0;
            if (maskBit(mouse.masks[16 + row], column)) pixel ^= 15;
        }
    }
}

// The text screen centred vertically; the software text cursor is the cell under the mouse
// with its character/attribute word ANDed with the screen mask and XORed with the cursor mask.
void drawTextScreen(uint8_t* pixels) {
    static std::vector<uint8_t> text(SCREEN_WIDTH * SCREEN_HEIGHT);
    int rows = textRows();
    int cellHeight = rows > 0 ? 400 / rows : 16;
    int mouseRow = 0, mouseColumn = 0;
    TextCell saved{};
    bool cursorDrawn = false;
    if (mouseDriverCursorVisible()) {
        int top = (SCREEN_HEIGHT - rows * cellHeight) / 2;
        mouseRow = (mouse.y - top) / cellHeight;
        mouseColumn = mouse.x / 8;
        if (mouse.y >= top && mouseRow < rows && mouseColumn < TEXT_COLUMNS) {
            saved = textGetCell(mouseRow, mouseColumn);
            uint16_t word = static_cast<uint16_t>(saved.attribute << 8 | saved.character);
            word = (word & mouse.textScreenMask) ^ mouse.textCursorMask;
            textPutCell(mouseRow, mouseColumn, word & 0xFF, word >> 8);
            cursorDrawn = true;
        }
    }
    int height = renderTextScreen(text.data(), static_cast<int>(text.size()));
    if (cursorDrawn) textPutCell(mouseRow, mouseColumn, saved.character, saved.attribute);
    height = std::clamp(height, 0, SCREEN_HEIGHT);
    std::memset(pixels, 0, SCREEN_WIDTH * SCREEN_HEIGHT);
    int top = (SCREEN_HEIGHT - height) / 2;
    std::memcpy(pixels + top * SCREEN_WIDTH, text.data(), size_t(height) * SCREEN_WIDTH);
}

}  // namespace

void composeFrame(uint8_t* pixels) {
    if (textModeActive()) {
        drawTextScreen(pixels);
        return;
    }
    std::memcpy(pixels, framebufferPixels(), SCREEN_WIDTH * SCREEN_HEIGHT);
    if (mouseDriverCursorVisible()) drawGraphicsCursor(pixels);
}
