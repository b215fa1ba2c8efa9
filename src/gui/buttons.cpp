// Push buttons, the one-line editor and the popup value boxes.
//
// Sections: buttons, the line editor, conversions, value boxes, value boxes with bounds.
#include "gui/buttons.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/graphics.h"

namespace {

int16_t i16(int value) {
    return static_cast<int16_t>(value);
}

}  // namespace

// ---------------------------------------------------------------- buttons
void drawButton(Rect& r, const ColourScheme& scheme, const std::string& caption, int fontSize,
                bool sizeToCaption) {
    const DrawSettingsKept kept;
    selectSmallFont(fontSize, CENTER_TEXT, CENTER_TEXT);
    setColour(scheme.text);
    if (sizeToCaption) {
        r.x2 = i16(r.x1 + textWidth(caption) + 20);
        r.y2 = i16(r.y1 + textHeight(caption) + 10);
    }
    drawRaisedBox(r, scheme, 1, 3, false);
    drawEmbossedText((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, scheme.text, scheme.textShadow, caption);
}

// ---------------------------------------------------------------- the line editor
// The editor draws at the current position; every character advances it by its own width, and
// the position always stands just after the underscore cursor while the editor waits. Erasing
// draws the same glyph again in the face colour.
namespace {

const std::string_view CURSOR = "_";

void drawCharacter(char c) {
    outText(std::string_view(&c, 1));
}

// Steps back over the cursor and draws it in the face colour; the position ends where the
// cursor was.
void eraseCursor(const ColourScheme& scheme) {
    const int w = textWidth(CURSOR);
    setColour(scheme.face);
    moveRel(-w, 0);
    outText(CURSOR);
    moveRel(-w, 0);
}

void eraseLastCharacter(const ColourScheme& scheme, char last) {
    eraseCursor(scheme);
    const int w = textWidth(std::string_view(&last, 1));
    moveRel(-w, 0);
    drawCharacter(last);
    moveRel(-w, 0);
    setColour(scheme.text);
    outText(CURSOR);
}

void appendCharacter(const ColourScheme& scheme, char c) {
    eraseCursor(scheme);
    setColour(scheme.text);
    drawCharacter(c);
    outText(CURSOR);
}

// One input of the editor: a key (an extended key is skipped whole) or a completed click.
struct EditorInput {
    int key;        // 0 when the input was a click
    int16_t click;  // readClick's result, 0 for a key
};

EditorInput nextEditorInput() {
    for (;;) {
        int16_t down = MOUSE_NONE;
        while (!keyAvailable() && (down = mouseButtons()) == MOUSE_NONE) {
        }
        if (down != MOUSE_NONE) return {0, finishClick(down)};
        const int key = readKey();
        if (key != 0) return {key, 0};
        readKey();  // the code of an extended key is ignored
    }
}

}  // namespace

InputResult editLine(int x, int y, const ColourScheme& scheme, std::string& text, int maxLength) {
    if (static_cast<int>(text.size()) > maxLength || maxLength > EDIT_LINE_CAPACITY) {
        reportError("The string is longer than the allowed length.");
        return REJECTED;
    }
    const DrawSettingsKept kept;
    std::string work = text;
    moveTo(x, y);
    const CursorHidden hidden;
    setColour(scheme.text);
    for (char c : work)
        drawCharacter(c);
    outText(CURSOR);
    flushKeyboard();
    waitButtonsUp();
    InputResult result = REJECTED;
    for (bool editing = true; editing;) {
        const EditorInput in = nextEditorInput();
        if (in.key == KEY_BACKSPACE) {
            if (work.empty()) continue;
            eraseLastCharacter(scheme, work.back());
            work.pop_back();
        } else if (in.key == KEY_ENTER || in.click == MOUSE_LEFT) {
            eraseCursor(scheme);
            text = work;
            result = ACCEPTED;
            editing = false;
        } else if (in.key == KEY_ESCAPE || in.click == MOUSE_BOTH) {
            eraseCursor(scheme);
            result = CANCELLED;
            editing = false;
        } else if (in.key >= 32 && static_cast<int>(work.size()) < maxLength) {
            appendCharacter(scheme, static_cast<char>(in.key));
            work += static_cast<char>(in.key);
        }
    }
    return result;
}

// ---------------------------------------------------------------- conversions
namespace {

size_t digitsFrom(const std::string& text, size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at;
}

size_t signFrom(const std::string& text, size_t at) {
    return at < text.size() && (text[at] == '-' || text[at] == '+') ? at + 1 : at;
}

// The length of the longest prefix of the form [sign] digits [. digits] [e [sign] digits].
size_t floatPrefixLength(const std::string& text) {
    size_t at = digitsFrom(text, signFrom(text, 0));
    if (at < text.size() && text[at] == '.') at = digitsFrom(text, at + 1);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        const size_t exponentDigits = signFrom(text, at + 1);
        const size_t end = digitsFrom(text, exponentDigits);
        if (end > exponentDigits) at = end;
    }
    return at;
}

// IEEE rounding of a double to the nearest float, with the overflow made explicit: values from
// halfway between the largest float and 2^128 upwards become infinite.
float roundToFloat(double value) {
    const double overflow = 0x1.ffffffp127;
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

float floatOfText(const std::string& text) {
    const std::string prefix = text.substr(0, floatPrefixLength(text));
    return roundToFloat(std::strtod(prefix.c_str(), nullptr));
}

int32_t longOfText(const std::string& text) {
    const std::string prefix = text.substr(0, digitsFrom(text, signFrom(text, 0)));
    const long long value = std::strtoll(prefix.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- value boxes
namespace {

constexpr int VALUE_BOX_FONT_SIZE = 5;
constexpr int VALUE_BOX_HEIGHT = 50;

// Shows the box with the prompt, edits up to eight characters and gives the screen back.
// ACCEPTED with the typed text, or the reason nothing was typed.
InputResult askText(int x, int y, const ColourScheme& scheme, const std::string& prompt,
                    std::string& typed) {
    const DrawSettingsKept kept;
    selectSmallFont(VALUE_BOX_FONT_SIZE, LEFT_TEXT, BOTTOM_TEXT);
    setColour(scheme.text);
    const int width = textWidth(prompt) + VALUE_BOX_CHARACTERS * textWidth("m") + 50;
    const Rect box = {i16(x), i16(y), i16(x + width), i16(y + VALUE_BOX_HEIGHT)};
    SavedArea area = drawRaisedBox(box, scheme, 2, 10, true);
    if (!area) return REJECTED;
    {
        const CursorHidden hidden;
        moveTo(x + 20, y + 29);
        outText(prompt);
        moveRel(8, 0);
    }
    typed.clear();
    const InputResult result = editLine(getX(), getY(), scheme, typed, VALUE_BOX_CHARACTERS);
    const CursorHidden hidden;
    restoreArea(x, y, std::move(area));
    return result;
}

bool startsWithOneOf(const std::string& text, std::string_view allowed) {
    return !text.empty() && allowed.find(text[0]) != std::string_view::npos;
}

}  // namespace

InputResult askFloat(int x, int y, const ColourScheme& scheme, float& value,
                     const std::string& prompt) {
    std::string typed;
    const InputResult result = askText(x, y, scheme, prompt, typed);
    if (result != ACCEPTED) return result;
    if (!startsWithOneOf(typed, "0123456789-.")) return REJECTED;
    value = floatOfText(typed);
    return ACCEPTED;
}

InputResult askLong(int x, int y, const ColourScheme& scheme, int32_t& value,
                    const std::string& prompt) {
    std::string typed;
    const InputResult result = askText(x, y, scheme, prompt, typed);
    if (result != ACCEPTED) return result;
    if (!startsWithOneOf(typed, "0123456789-")) return REJECTED;
    value = longOfText(typed);
    return ACCEPTED;
}

// ---------------------------------------------------------------- value boxes with bounds
namespace {

void reportBound(const char* format, double bound) {
    char message[80];
    std::snprintf(message, sizeof message, format, bound);
    reportError(message);
}

void reportBound(const char* format, int32_t bound) {
    char message[80];
    std::snprintf(message, sizeof message, format, static_cast<int>(bound));
    reportError(message);
}

}  // namespace

InputResult askFloatInRange(int x, int y, const ColourScheme& scheme, float lower, float upper,
                            float& value, const std::string& prompt) {
    float typed = 0.0f;
    const InputResult result = askFloat(x, y, scheme, typed, prompt);
    if (result != ACCEPTED) return result;
    if (lower < typed && typed < upper) {
        value = typed;
        return ACCEPTED;
    }
    if (!(typed > lower)) {
        reportBound("The value has to be greater than %g", static_cast<double>(lower));
    } else {
        reportBound("The value has to be less than %g", static_cast<double>(upper));
    }
    return REJECTED;
}

InputResult askIntInRange(int x, int y, const ColourScheme& scheme, int32_t lower, int32_t upper,
                          int16_t& value, const std::string& prompt) {
    int32_t typed = 0;
    const InputResult result = askLong(x, y, scheme, typed, prompt);
    if (result != ACCEPTED) return result;
    if (lower < typed && typed < upper) {
        value = static_cast<int16_t>(typed);
        return ACCEPTED;
    }
    if (!(typed > lower)) {
        reportBound("The value has to be greater than %i", lower);
    } else {
        reportBound("The value has to be less than %i", upper);
    }
    return REJECTED;
}
