// The mouse driver, the keyboard and the clock, emulated over the backend's input events.
//
// Every read of the mouse or the keyboard first pumps the backend: it takes the events that
// have arrived, updates the state below, presents the window when the surface changed (at most
// 60 times a second) and, when nothing new came, sleeps about a millisecond so that a program
// polling in a loop costs almost no CPU. The program's nested modal loops therefore never need
// a present call of their own.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- mouse driver
// Resets the driver: cursor hidden (visibility counter -1), position at the centre of the
// screen, range the whole screen, default arrow. Returns the number of buttons (2), or 0 when
// the backend has no pointing device.
int mouseDriverReset();
// Visibility counter: hide lowers it, show raises it up to 0; the cursor is visible at 0.
void mouseDriverShow();
void mouseDriverHide();
bool mouseDriverCursorVisible();
// The driver keeps, besides the buttons down now, the presses the program has not taken yet, in
// order, each with its button and position. Reading the state never takes a press.
//
// Position and the buttons down now (bit 0 left, bit 1 right), after pumping the backend.
void mouseDriverState(int& x, int& y, int& buttons);
// What a loop asking for the buttons sees: the oldest press not yet taken, once (with the other
// buttons held now when its own is still held), else the buttons held now. `fresh` tells that a
// press was taken (not a hold already seen); x, y are the press position of a click that is
// already over, else the pointer's position now.
struct MousePresses {
    int buttons = 0;
    bool fresh = false;
    int x = 0, y = 0;
};
MousePresses mouseDriverTakePresses();
// The buttons held as of the last pump, without pumping (for a check between two pumps that
// must not cost a poll of the virtual clock).
int mouseDriverButtonsNow();
// The wheel notches turned since last asked (positive away from the user), as of the last pump
// (no pump of its own: a loop's pointer read pumps); the count starts again at 0.
int mouseDriverTakeWheel();
// Moves the cursor (and warps the real pointer), clamped to the range.
void mouseDriverSetPosition(int x, int y);
void mouseDriverSetRange(int xmin, int ymin, int xmax, int ymax);
// 16 screen-mask words then 16 cursor-mask words, one word a row, MSB the leftmost pixel.
void mouseDriverSetCursor(const uint16_t masks[32], int hotX, int hotY);
void mouseDriverSetSpeed(int horizontalMickeys, int verticalMickeys);
// The text-mode software cursor masks (screen mask, cursor mask) applied to a character cell.
void mouseDriverSetTextCursor(uint16_t screenMask, uint16_t cursorMask);

// ---------------------------------------------------------------- keyboard
// A queue of bytes: characters as code page 437 codes, Enter 13, Escape 27, Backspace 8,
// cursor and function keys as 0 followed by their scan code.
// keyboardHit pumps the backend without the idle sleep, so the Escape polls of a long
// computation cost next to nothing; the waits (keyboardRead, the mouse reads) do sleep.
bool keyboardHit();
// True when bytes are queued as of the last pump (no pump: for a check right after another read).
bool keyboardQueued();
int keyboardRead();  // waits (pumping) until a byte is there
void keyboardPush(uint8_t byte);

// ---------------------------------------------------------------- clock
long long calendarSeconds();  // seconds since the epoch (virtual in the headless backend)
uint32_t timerTicks();        // ticks since local midnight, 1193182 / 65536 a second
void delayMs(int ms);         // pumps while it waits, so the window stays alive

// ---------------------------------------------------------------- events
// Takes pending backend events and presents when needed; sleeps ~1 ms when nothing was new.
void pumpInput();
// Presents at once if the surface changed (used before long computations).
void presentNow();
// Called when the user closes the window (the program's Exit command).
// A handler that returns ends the pump that saw the close; the program carries on.
void setWindowCloseHandler(void (*handler)());
void (*windowCloseHandler())();
// Forgets held buttons and queued keystrokes (a new script starts from a released mouse and an
// empty keyboard).
void resetInputState();

// ---------------------------------------------------------------- frame composition
// Composes what the window shows: the graphics surface or the active text screen, with the
// mouse cursor drawn in when visible. Writes 640 x 480 palette indices (text screens are
// centred vertically) into `pixels`.
void composeFrame(uint8_t* pixels);
