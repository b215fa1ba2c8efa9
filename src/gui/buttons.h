// Push buttons, the one-line editor and the popup value boxes.
//
// A button is only drawn here; its caller tests clicks on its rectangle with `contains`. The
// editor works on the graphics screen with an underscore as cursor; Enter or a left click accept,
// Escape or both buttons cancel. The value boxes put a prompt and an editor in a box that saves
// and gives back the screen beneath it.
#pragma once

#include <cstdint>
#include <string>

#include "gui/screen.h"
#include "gui/windows.h"

// The result of every input operation of the toolkit.
enum InputResult : int16_t {
    ACCEPTED = 0,   // a value was taken
    REJECTED = 1,   // nothing taken: invalid text, a value out of range, or a reported failure
    CANCELLED = 2,  // the user cancelled; nothing changed
};

// The longest text the editor holds.
constexpr int EDIT_LINE_CAPACITY = 79;
// The number of characters a value box takes.
constexpr int VALUE_BOX_CHARACTERS = 8;

// A raised box with its caption centred, at font size `fontSize`. With `sizeToCaption` the
// rectangle's x2 and y2 are set to fit the caption.
void drawButton(Rect& r, const ColourScheme& scheme, const std::string& caption, int fontSize,
                bool sizeToCaption);

// Edits `text` at (x, y) in the caller's font and justification (left), at most `maxLength`
// characters. `text` is changed only when the result is ACCEPTED.
InputResult editLine(int x, int y, const ColourScheme& scheme, std::string& text, int maxLength);

// Popup value boxes with their top-left corner at (x, y). The value is written only on ACCEPTED.
InputResult askFloat(int x, int y, const ColourScheme& scheme, float& value,
                     const std::string& prompt);
InputResult askLong(int x, int y, const ColourScheme& scheme, int32_t& value,
                    const std::string& prompt);
// The same, accepting only lower < value < upper; a value outside is explained in an error box.
InputResult askFloatInRange(int x, int y, const ColourScheme& scheme, float lower, float upper,
                            float& value, const std::string& prompt);
// Stores the low 16 bits of the accepted 32-bit value.
InputResult askIntInRange(int x, int y, const ColourScheme& scheme, int32_t lower, int32_t upper,
                          int16_t& value, const std::string& prompt);

// The conversions of the value boxes: the longest numeric prefix of `text` ("-" alone gives 0).
// A float beyond the range of a 32-bit float becomes an infinity of its sign.
float floatOfText(const std::string& text);
int32_t longOfText(const std::string& text);
