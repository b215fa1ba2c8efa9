/*
 * Puts the program's own names on the platform's mouse, keyboard and drawing calls, and defines
 * the shared colour schemes. Mouse reads come in two kinds: mouseButtons and readPointer take the
 * presses the driver holds pending, while mousePosition and buttonsHeld only look at the present
 * state. readClick and finishClick build a whole click from these two kinds, polling until every
 * button is up. DrawSettings captures the colour, fill and text settings together so that
 * restoreDrawSettings can put back all three.
 */
#include "gui/screen.h"

#include "platform/input.h"

// ---------------------------------------------------------------- colour schemes
// Fields in order: face, shadow, frame, text, textShadow, accentText, accentShadow, accentFace.
const ColourScheme WINDOW_SCHEME = {1, 0, 15, 15, 0, 15, 0, 9};
const ColourScheme BOX_SCHEME = {9, 0, -1, 15, 1, 13, 1, 9};
const ColourScheme BUTTON_SCHEME = {9, 0, 7, 14, 0, -1, -1, -1};
const ColourScheme MENU_SCHEME = {9, 0, 15, 15, 0, 0, 0, 15};
const ColourScheme MENU_BAR_SCHEME = {9, -1, 15, 15, 0, 0, 0, 15};
const ColourScheme ERROR_SCHEME = {4, 0, 15, 15, 0, 0, 0, 0};
const ColourScheme PAIR_SCHEME = {9, 0, 15, 15, 0, 15, 0, 9};
const ColourScheme VALUE_BOX_SCHEME = {9, 0, 15, 15, 0, 15, 0, 9};
const ColourScheme FILE_DIALOG_WINDOW_SCHEME = {9, 0, 15, 15, 0, 15, 0, 9};
const ColourScheme FILE_DIALOG_INFO_SCHEME = {9, -1, 9, 15, 0, 14, 0, -1};
const ColourScheme FILE_DIALOG_LIST_SCHEME = {9, 0, 15, 14, 0, 0, 15, 9};
const ColourScheme FILE_DIALOG_BUTTON_SCHEME = {9, 0, 15, 15, 0, -1, -1, -1};
const ColourScheme NET_VIEW_WINDOW_SCHEME = {1, 0, 15, 15, 0, -1, -1, 9};
const ColourScheme NET_VIEW_AREA_SCHEME = {9, 0, 9, 15, 0, -1, -1, -1};
const ColourScheme NET_VIEW_BUTTON_SCHEME = {9, 0, 7, 14, 0, -1, -1, -1};
const ColourScheme HELP_WINDOW_SCHEME = {9, 0, 15, 15, 0, 0, 0, 15};
const ColourScheme HELP_BUTTON_SCHEME = {1, 0, 7, 14, 0, -1, -1, -1};

int16_t dynamicValueColour = LIGHTRED;

// ---------------------------------------------------------------- mouse
// The arrow, hot spot at its tip: screen mask (ANDed) then cursor mask (XORed).
// clang-format off
const uint16_t ARROW_CURSOR[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0x787F, 0xF87F, 0xFC7F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};
// clang-format on

int resetMouse() {
    return mouseDriverReset();
}

void showMouse() {
    mouseDriverShow();
    // In text mode the cursor keeps the character and inverts its colours.
    mouseDriverSetTextCursor(0xFFFF, 0x7700);
}

void hideMouse() {
    mouseDriverHide();
}

void mousePosition(int16_t& x, int16_t& y) {
    int px = 0, py = 0, buttons = 0;
    mouseDriverState(px, py, buttons);
    // The driver reports plain ints; they are narrowed to the program's 16-bit coordinates.
    x = static_cast<int16_t>(px);
    y = static_cast<int16_t>(py);
}

int16_t mouseButtons() {
    // This goes through readPointer, so it takes pending presses exactly as readPointer does and
    // only drops the position.
    return readPointer().buttons;
}

PointerRead readPointer() {
    const MousePresses taken = mouseDriverTakePresses();
    return {static_cast<int16_t>(taken.x), static_cast<int16_t>(taken.y),
            static_cast<int16_t>(taken.buttons & MOUSE_BOTH), taken.fresh};
}

int16_t buttonsHeld() {
    int px = 0, py = 0, buttons = 0;
    mouseDriverState(px, py, buttons);
    // Same mask as readPointer, but this reads the present state and leaves pending presses in
    // place.
    return static_cast<int16_t>(buttons & MOUSE_BOTH);
}

int mouseWheelSteps() {
    return mouseDriverTakeWheel();
}

void setMousePosition(int16_t x, int16_t y) {
    mouseDriverSetPosition(x, y);
}

void setMouseRange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
    mouseDriverSetRange(xmin, ymin, xmax, ymax);
}

void setMouseCursor(const uint16_t masks[32]) {
    mouseDriverSetCursor(masks, 0, 0);
}

void setMouseSpeed(int16_t horizontal, int16_t vertical) {
    mouseDriverSetSpeed(horizontal, vertical);
}

int16_t readClick(int16_t wait) {
    // This first read takes pending presses, so a click that ended between two polls still counts
    // as a press here.
    int16_t result = mouseButtons();
    if (wait != 0) {
        // Busy polling with no pause until some press is taken.
        while (result == MOUSE_NONE)
            result = mouseButtons();
    } else if (result == MOUSE_NONE) {
        return MOUSE_NONE;
    }
    return finishClick(result);
}

int16_t finishClick(int16_t first) {
    int16_t result = first;
    // Polls buttonsHeld, which takes nothing, so a press made during this wait stays pending for
    // the next caller. Once both buttons are seen the result stays MOUSE_BOTH: with first
    // MOUSE_LEFT and held readings LEFT, BOTH, LEFT, NONE, the result is MOUSE_BOTH.
    for (int16_t now = buttonsHeld(); now != MOUSE_NONE; now = buttonsHeld()) {
        if (now == MOUSE_BOTH) result = MOUSE_BOTH;
    }
    return result;
}

void waitButtonsUp() {
    // Only the wait matters here; the returned value is ignored.
    finishClick(MOUSE_NONE);
}

// ---------------------------------------------------------------- keyboard
bool keyAvailable() {
    return keyboardHit();
}

int readKey() {
    return keyboardRead();
}

void flushKeyboard() {
    // Each byte is read on its own, so both bytes of an extended key are drained too.
    while (keyAvailable())
        readKey();
}

// ---------------------------------------------------------------- drawing disciplines
DrawSettings saveDrawSettings() {
    return {getColour(), getFillSettings(), getTextSettings()};
}

void restoreDrawSettings(const DrawSettings& saved) {
    // Fill is set back from its pattern and colour. Text is set back as style first, then
    // justification.
    setColour(saved.colour);
    setFillStyle(saved.fill.pattern, saved.fill.colour);
    setTextStyle(saved.text.font, saved.text.direction, saved.text.size);
    setTextJustify(saved.text.horiz, saved.text.vert);
}

void selectSmallFont(int size, int horiz, int vert) {
    // Colour and fill are left untouched. A caller that must keep its text settings wraps this
    // call in DrawSettingsKept.
    setTextStyle(SMALL_FONT, HORIZ_DIR, size);
    setTextJustify(horiz, vert);
}
