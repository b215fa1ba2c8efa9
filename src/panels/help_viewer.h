// The help viewer: the program's manual, broken once at start-up into display lines that fit
// 400 pixels in the small font at size 4, shown 17 lines a page in a window with UP, DOWN and
// EXIT buttons.
//
// The manual is a text file of the repository (src/panels/help/dorv_help.txt) that the build
// embeds. Its conventions: a line feed ends a paragraph line, an empty line is an empty
// paragraph, and a backslash followed by "m" marks its line as a heading (shown centred); the
// marker and the one character after it are removed when the text is wrapped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/windows.h"

constexpr int HELP_WRAP_WIDTH = 400;  // a display line is at most this wide, in pixels
constexpr int HELP_PAGE_LINES = 17;   // display lines on a page

// The display lines of the wrapped text.
struct HelpLineTable {
    int count = 0;                 // number of display lines
    std::vector<size_t> start;     // where each line begins in helpText (count + 1 entries)
    std::vector<uint8_t> heading;  // 1 when the line held the heading marker
};

// The manual in code page 437; after wrapping, each display line ends in a '\0' of its own.
extern std::string helpText;
extern HelpLineTable helpLines;
// The first line shown: a multiple of 17, 0 at start-up, kept from one opening to the next.
extern int helpTopLine;

// The manual as the build embedded it, converted to code page 437.
std::string builtInHelpText();
// Start-up's preparation: wraps the manual (the small font at size 4 is selected, left and top
// justified, white, so widths are measured as the viewer draws) and starts at the first page.
void wrapHelpText();
// The same for any text in the manual's conventions.
void wrapHelpTextOf(std::string text);
// Wraps the line that starts at `start` (the last line of helpLines); returns where the next
// line begins.
size_t wrapHelpLine(size_t start);
// Display line i as it is drawn.
std::string_view helpLine(int i);

// The viewer's window and text area (screen pixels); the buttons have their top-left corners at
// (186, 349) " UP ", (279, 349) "DOWN" and (372, 349) "EXIT" and are sized to their captions.
constexpr Rect HELP_WINDOW = {100, 100, 520, 381};
constexpr Rect HELP_TEXT_AREA = {103, 103, 517, 341};

// Shows the manual from helpTopLine until EXIT is clicked; the screen and the drawing settings
// are given back as they were. UP shows the next page, DOWN the previous one.
void showHelp();
