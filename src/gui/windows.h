// Windows and message boxes: raised boxes with drop shadows, framed windows with a title bar,
// saving and giving back the screen beneath, and `reportError`, the one way of telling the user
// about a failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/screen.h"
#include "platform/graphics.h"

// Both corners belong to the rectangle.
struct Rect {
    int16_t x1, y1, x2, y2;
};

// The pixels of a saved screen rectangle, or null. Its receiver gives it back exactly once with
// restoreArea at the rectangle's top-left corner, in the reverse order of saving.
using SavedArea = std::unique_ptr<SavedImage>;

bool contains(const Rect& r, int x, int y);        // edges included
bool containsStrict(const Rect& r, int x, int y);  // edges excluded

// Clears the screen with the fill, draws the menu bar if asked, takes the screen-save reserve.
void initScreen(int fillPattern, int fillColour, bool withMenuBar);
void reportError(const std::string& message);

void drawFrame(const Rect& r, int lines, int colour);
void fillRect(const Rect& r, int colour);
void drawEmbossedText(int x, int y, int colour, int shadowColour, const std::string& text);
SavedArea drawRaisedBox(const Rect& r, const ColourScheme& scheme, int frameWidth, int shadowOffset,
                        bool save);
SavedArea openWindow(const Rect& r, const ColourScheme& scheme, const std::string& title,
                     bool save);
void restoreArea(int x, int y, SavedArea area);

// 0 after OK; 1 when saving the screen was asked for and failed (nothing shown).
int messageBox(const ColourScheme& scheme, const std::string& text, bool save);
void waitOkButton(int x, int y, const ColourScheme& scheme);
void drawOkCancelPair(int okX, int okY, int cancelX, int cancelY);

// The screen-save reserve (65,500 bytes held from initScreen on).
void releaseReserve();
void reacquireReserve();

bool reserveHeld();

// The geometry of a message box: its lines, the box and the centre of its OK button.
struct MessageBoxLayout {
    std::vector<std::string> lines;
    int linePitch = 0;
    int centreX = 0;
    Rect box = {0, 0, 0, 0};
    int okX = 0, okY = 0;
};
// In the current font (messageBox selects size 5 first).
std::vector<std::string> wrapMessage(const std::string& text);
MessageBoxLayout layoutMessageBox(const std::string& text);

// Test hook: the next `count` buffer allocations of the window layer fail.
void simulateAllocationFailures(int count);

// Memory shortage: the message box, graphics mode left, the program ended with `code`.
[[noreturn]] void fatalMemoryExit(const std::string& message, int code);
