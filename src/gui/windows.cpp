// Windows and message boxes.
//
// Sections: rectangles, the screen-save reserve, boxes and windows, message boxes, reporting.
#include "gui/windows.h"

#include "gui/interaction.h"

#include <cstdio>
#include <new>
#include <vector>

#include "gui/menubar.h"
#include "platform/process.h"

namespace {

constexpr size_t RESERVE_BYTES = 65500;
constexpr int WRAP_WIDTH = 360;  // a message line is narrower than this
const char* const TOO_BIG_WORD = "There is a too big word in a message.";
const char* const NO_RESERVE =
    "There isn't enough memory for the memory manager. Prepare more memory and run the software "
    "again.";

struct WindowLayerState {
    std::unique_ptr<uint8_t[]> reserve;  // held so an error box can always save the screen
    int errorDepth = 0;                  // nesting of reportError
    int failingAllocations = 0;          // test hook: allocations still to refuse
};
WindowLayerState layer;

// Every buffer of this layer is obtained here, so tests can simulate a shortage.
std::unique_ptr<uint8_t[]> allocateBytes(size_t bytes) {
    if (layer.failingAllocations > 0) {
        --layer.failingAllocations;
        return nullptr;
    }
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

// Leaves graphics mode and ends the program after a message that could not be helped.
[[noreturn]] void endAfterMessage(const std::string& message, int code) {
    if (graphicsModeOpen()) {
        messageBox(ERROR_SCHEME, message, false);
        hideMouse();  // for good: the program ends with the graphics mode
        closeGraphicsMode();
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    exitProgram(code);
}

}  // namespace

void simulateAllocationFailures(int count) {
    layer.failingAllocations = count;
}

// ---------------------------------------------------------------- rectangles
bool contains(const Rect& r, int x, int y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

bool containsStrict(const Rect& r, int x, int y) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

// ---------------------------------------------------------------- the screen-save reserve
void releaseReserve() {
    layer.reserve.reset();
}

void reacquireReserve() {
    if (layer.reserve) return;
    layer.reserve = allocateBytes(RESERVE_BYTES);
    if (!layer.reserve) endAfterMessage(NO_RESERVE, 1);
}

bool reserveHeld() {
    return layer.reserve != nullptr;
}

void initScreen(int fillPattern, int fillColour, bool withMenuBar) {
    {
        const CursorHidden hidden;
        {
            const DrawSettingsKept kept;
            setFillStyle(fillPattern, fillColour);
            bar(0, 0, getMaxX(), getMaxY());
        }
        if (withMenuBar) drawMainMenuBar();
        layer.reserve = allocateBytes(RESERVE_BYTES);
    }
    // Checked with the cursor shown again: the message's OK button needs it.
    if (!layer.reserve) endAfterMessage(NO_RESERVE, 1);
}

// ---------------------------------------------------------------- boxes and windows
void drawFrame(const Rect& r, int lines, int colour) {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    setColour(colour);
    for (int i = 0; i < lines; ++i)
        rectangle(r.x1 + i, r.y1 + i, r.x2 - i, r.y2 - i);
}

void fillRect(const Rect& r, int colour) {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    setFillStyle(SOLID_FILL, colour);
    bar(r.x1, r.y1, r.x2, r.y2);
}

void drawEmbossedText(int x, int y, int colour, int shadowColour, const std::string& text) {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    setColour(shadowColour);
    outTextXY(x + 1, y, text);
    outTextXY(x + 1, y + 1, text);
    setColour(colour);
    outTextXY(x, y, text);
}

// A new, empty saved area; null when memory is short (or a test simulates that).
static SavedArea allocateArea() {
    if (layer.failingAllocations > 0) {
        --layer.failingAllocations;
        return nullptr;
    }
    return SavedArea(new (std::nothrow) SavedImage);
}

// Saves (x1, y1)-(x2, y2) into a new area; null after reporting why it could not.
static SavedArea saveScreenArea(int x1, int y1, int x2, int y2) {
    if (imageSize(x1, y1, x2, y2) == 0) {
        reportError("The allocated bitmap is too big for the Borland Compiler.");
        return nullptr;
    }
    SavedArea area = allocateArea();
    if (!area) {
        reportError("There isn't enough memory to handle graphics.");
        return nullptr;
    }
    const CursorHidden hidden;
    getImage(x1, y1, x2, y2, *area);
    return area;
}

SavedArea drawRaisedBox(const Rect& r, const ColourScheme& scheme, int frameWidth, int shadowOffset,
                        bool save) {
    SavedArea area;
    if (save) {
        area = saveScreenArea(r.x1, r.y1, r.x2 + shadowOffset, r.y2 + shadowOffset);
        if (!area) return nullptr;
    }
    const CursorHidden hidden;
    fillRect({static_cast<int16_t>(r.x1 + shadowOffset), static_cast<int16_t>(r.y1 + shadowOffset),
              static_cast<int16_t>(r.x2 + shadowOffset), static_cast<int16_t>(r.y2 + shadowOffset)},
             scheme.shadow);
    fillRect(r, scheme.face);
    drawFrame(r, frameWidth, scheme.frame);
    return area;
}

SavedArea openWindow(const Rect& r, const ColourScheme& scheme, const std::string& title,
                     bool save) {
    SavedArea area = drawRaisedBox(r, scheme, 2, 10, save);
    if (save && !area) return nullptr;
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
    int h = textHeight(title) + 6;
    Rect titleBar = {r.x1, r.y1, r.x2, static_cast<int16_t>(r.y1 + h)};
    fillRect(titleBar, scheme.accentFace);
    drawFrame(titleBar, 1, scheme.frame);
    drawEmbossedText((r.x1 + r.x2) / 2, r.y1 + h / 2 - 2, scheme.text, scheme.textShadow, title);
    return area;
}

void restoreArea(int x, int y, SavedArea area) {
    if (!area) return;
    const CursorHidden hidden;
    putImage(x, y, *area);
}

// ---------------------------------------------------------------- message boxes
// Splits a message into lines narrower than WRAP_WIDTH in the current font: each line is the
// longest prefix of the rest, ending before a space, that fits. A word too wide for a line
// replaces all the remaining text by TOO_BIG_WORD.
std::vector<std::string> wrapMessage(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t end = text.size();
    while (start < end) {
        if (textWidth(std::string_view(text).substr(start)) < WRAP_WIDTH) {
            lines.push_back(text.substr(start));
            break;
        }
        size_t cut = end;
        for (;;) {
            do {
                --cut;
            } while (cut > start && text[cut] != ' ');
            if (cut == start) {
                lines.push_back(TOO_BIG_WORD);
                return lines;
            }
            if (textWidth(std::string_view(text).substr(start, cut - start)) < WRAP_WIDTH) {
                lines.push_back(text.substr(start, cut - start));
                start = cut + 1;
                break;
            }
        }
    }
    return lines;
}

MessageBoxLayout layoutMessageBox(const std::string& text) {
    MessageBoxLayout layout;
    layout.lines = wrapMessage(text);
    int n = static_cast<int>(layout.lines.size());
    layout.linePitch = textHeight(text) + 4;
    layout.centreX = getMaxX() / 2;
    int bx = layout.centreX - 200;
    int by = getMaxY() / 2 - (n * layout.linePitch) / 2 - 55;
    layout.box = {static_cast<int16_t>(bx), static_cast<int16_t>(by),
                  static_cast<int16_t>(bx + 400),
                  static_cast<int16_t>(by + n * layout.linePitch + 80)};
    layout.okX = bx + 200;
    layout.okY = by + n * layout.linePitch + 50;
    return layout;
}

int messageBox(const ColourScheme& scheme, const std::string& text, bool save) {
    const DrawSettingsKept kept;
    selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
    setColour(scheme.text);
    MessageBoxLayout layout = layoutMessageBox(text);
    SavedArea area = drawRaisedBox(layout.box, scheme, 2, 10, save);
    if (save && !area) return 1;
    {
        const CursorHidden hidden;
        for (size_t k = 0; k < layout.lines.size(); ++k) {
            drawEmbossedText(layout.centreX,
                             layout.box.y1 + 25 + static_cast<int>(k) * layout.linePitch,
                             scheme.text, scheme.textShadow, layout.lines[k]);
        }
    }
    ColourScheme buttonScheme = scheme;
    buttonScheme.face = BLACK;
    waitOkButton(layout.okX, layout.okY, buttonScheme);
    if (area) {
        const CursorHidden hidden;
        restoreArea(layout.box.x1, layout.box.y1, std::move(area));
    }
    return 0;
}

namespace {

void leaveLoop(Interaction& ui, const ClickRow&) {
    ui.leave = true;
}

// Enter and Escape answer a box as its button does; extended keys and other keys do nothing.
void enterOrEscapeLeaves(Interaction& ui, int key) {
    if (key == KEY_ENTER || key == KEY_ESCAPE) ui.leave = true;
}

}  // namespace

void waitOkButton(int x, int y, const ColourScheme& scheme) {
    Rect button = {static_cast<int16_t>(x - 26), static_cast<int16_t>(y - 12),
                   static_cast<int16_t>(x + 26), static_cast<int16_t>(y + 12)};
    {
        const DrawSettingsKept kept;
        drawRaisedBox(button, scheme, 1, 3, false);
        selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
        drawEmbossedText(x, y - 2, scheme.text, scheme.textShadow, "OK");
    }

    waitButtonsUp();
    flushKeyboard();
    const ClickRow rows[] = {{button, STRICTLY_INSIDE, LEFT_BUTTON, HELD_IDLE, leaveLoop}};
    ClickLoop loop;
    loop.rows = rows;
    loop.rowCount = 1;
    loop.onKey = enterOrEscapeLeaves;
    Interaction ui;
    runClickLoop(loop, ui);
    waitButtonsUp();
}

void drawOkCancelPair(int okX, int okY, int cancelX, int cancelY) {
    const CursorHidden hidden;
    selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
    const int centres[2][2] = {{okX, okY}, {cancelX, cancelY}};
    const char* captions[2] = {"OK", "CANCEL"};
    for (int i = 0; i < 2; ++i) {
        int x = centres[i][0], y = centres[i][1];
        Rect box = {static_cast<int16_t>(x - 24), static_cast<int16_t>(y - 10),
                    static_cast<int16_t>(x + 24), static_cast<int16_t>(y + 10)};
        drawRaisedBox(box, PAIR_SCHEME, 0, 5, false);
        drawFrame(box, 1, LIGHTGRAY);
    }
    for (int i = 0; i < 2; ++i) {
        drawEmbossedText(centres[i][0], centres[i][1] - 1, YELLOW, BLACK, captions[i]);
    }
}

// ---------------------------------------------------------------- reporting
void reportError(const std::string& message) {
    if (!graphicsModeOpen()) {
        // The headless program has no screen: the message goes to standard error.
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    ++layer.errorDepth;
    if (layer.errorDepth == 1) releaseReserve();
    if (layer.errorDepth == 3) {
        endAfterMessage("Call the author. Infinite cycle is in the graphic manager.", 1);
    }
    messageBox(ERROR_SCHEME, message, true);
    if (layer.errorDepth == 1) reacquireReserve();
    --layer.errorDepth;
}

void fatalMemoryExit(const std::string& message, int code) {
    endAfterMessage(message, code);
}
