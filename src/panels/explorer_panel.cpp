// The Explorer panel and the 'Net Input' and 'Identify as' windows.
//
// Sections: helpers, the panel's boxes, the Net Input windows, the whole panel.
#include "panels/explorer_panel.h"

#include <cstdio>
#include <string>

#include "engine/recognition.h"
#include "engine/work_state.h"
#include "files/patterns.h"
#include "gui/buttons.h"
#include "gui/screen.h"
#include "panels/pattern_view.h"

// ---------------------------------------------------------------- helpers
namespace {

// The panel's own boxes and value areas, as opposed to the click areas in the header. Each value
// area lies inside the box it belongs to: DISPLAY_TYPE_VALUE and FLAG_VALUES inside DISPLAY_BOX,
// the train and net input values inside TRAIN_BOX, and CURRENT_MODULE_VALUE inside
// CURRENT_MODULE_BOX.
constexpr Rect PANEL_WINDOW{15, 270, 353, 460};
constexpr Rect FILE_BOX{27, 300, 200, 330};
constexpr Rect DISPLAY_BOX{27, 345, 200, 405};
constexpr Rect RECOGNITION_BOX{27, 415, 200, 445};
constexpr Rect TRAIN_BOX{210, 300, 344, 330};
constexpr Rect DISPLAY_TYPE_VALUE{115, 348, 198, 360};
// FLAG_VALUES is indexed by DisplayFlag. The areas are stacked 13 pixels apart, and each
// FLAG_TEXT_Y entry sits one pixel above the middle of its area (369 for 364..376).
constexpr Rect FLAG_VALUES[3] = {{29, 364, 58, 376}, {29, 377, 58, 389}, {29, 390, 58, 402}};
constexpr int FLAG_TEXT_Y[3] = {369, 382, 395};
constexpr const char* FLAG_LABELS[3] = {"S-plane displaying", "C-plane displaying",
                                        "Weight displaying"};
// These two areas split the right part of TRAIN_BOX into two rows, which meet at row 315.
constexpr Rect TRAIN_TYPE_VALUE{282, 300, 344, 315};
constexpr Rect NET_INPUT_VALUE{282, 315, 344, 330};
constexpr Rect CURRENT_MODULE_VALUE{314, 375, 344, 395};
constexpr Rect NET_INPUT_WINDOW{368, 270, 488, 460};
constexpr Rect IDENTIFY_WINDOW{503, 270, 623, 460};
constexpr Rect SIZE_BOX{429, 430, 479, 445};

// These are indexed by explorerState.trainType and netInput. A value outside their range is shown
// as an empty string.
const char* const TRAIN_TYPE_TEXTS[3] = {"PATTERN", "MODULE", "NET"};
const char* const NET_INPUT_TEXTS[4] = {"TRAIN PTT.", "TRAIN FILE", "INPUT PTT.", "INPUT FILE"};

// Text in the small font size 4, vertically centred, with the given justification.
void text(int x, int y, const std::string& s, int colour, int horiz = LEFT_TEXT) {
    selectSmallFont(4, horiz, CENTER_TEXT);
    setColour(colour);
    outTextXY(x, y, s);
}

// Nothing beneath is saved (save is false), so the returned SavedArea is dropped and the box can't
// be given back.
void box(const Rect& r) {
    drawRaisedBox(r, BOX_SCHEME, 0, 5, false);
}

// A value area refilled light blue with its value in the value colour.
void value(const Rect& area, int x, int y, const std::string& s, int horiz = LEFT_TEXT) {
    // The guards span both the fill and the text, so one value can be redrawn on its own without
    // the surrounding box.
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    // The area is refilled first so that a shorter value leaves nothing of a longer one behind, as
    // when "GRAPHIC" replaces "NUMERICAL".
    fillRect(area, LIGHTBLUE);
    text(x, y, s, dynamicValueColour, horiz);
}

std::string number(int n) {
    return std::to_string(n);
}

// A count shown right-justified at x in `area`: in full when its strokes (which reach up to four
// pixels past the measured width) fit between the area's left edge and x, else in thousands
// ("10K" for the 10000 epochs that five digits cannot show there).
std::string countThatFits(int n, const Rect& area, int x) {
    const std::string full = number(n);
    const DrawSettingsKept kept;  // the font is selected for measuring only
    selectSmallFont(4, RIGHT_TEXT, CENTER_TEXT);
    // For the epochs area (x1 312) drawn at x 340, the text may be at most 24 pixels wide. If
    // "10000" is wider than that, it becomes "10K".
    const bool fits = area.x1 + textWidth(full) + 4 <= x;
    // A count that doesn't fit and isn't a multiple of 1000 is still shown in full, because
    // thousands would drop its digits. For example, 12345 stays "12345".
    return fits || n % 1000 != 0 ? full : number(n / 1000) + "K";
}

std::string percent(float value) {
    char s[32];
    // The value is rounded to a whole percent and padded to three characters, so 12.6 shows as "
    // 13%".
    std::snprintf(s, sizeof s, "%3.0f%%", static_cast<double>(value));
    return s;
}

// A panel button: a box framed light grey with its caption embossed yellow over black.
void panelButton(const Rect& r, int x, int y, const char* caption) {
    // The frame is drawn after the box so that it lies over the box's edge.
    box(r);
    drawFrame(r, 1, LIGHTGRAY);
    selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
    drawEmbossedText(x, y, YELLOW, BLACK, caption);
}

// A box with a label, a right-aligned ':' and a right-aligned value (epochs, current module).
void numberBox(const Rect& r, int y, const char* label) {
    box(r);
    // The ':' is right-justified at 312, where the value area of the epochs box begins; the value
    // itself is right-justified at 340.
    text(214, y, label, WHITE);
    text(312, y, ":", WHITE, RIGHT_TEXT);
}

void fileRow(int y, const char* label, const PatternSet& set) {
    text(31, y, label, WHITE);
    text(89, y, ":", WHITE);
    // The columns are the label at 31, ':' at 89, the name from 98, and the count right-justified
    // at 196, just inside FILE_BOX's right edge at 200.
    text(98, y, shownFileName(set.fileName), dynamicValueColour);
    text(196, y, number(set.count), WHITE, RIGHT_TEXT);
}

}  // namespace

std::string shownFileName(const std::string& fileName) {
    // Only '/' counts as a separator. With no '/', the whole string is the name.
    const size_t slash = fileName.rfind('/');
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // A name of exactly 12 characters stays whole. "LONGPATTERNS.PAT" (16 characters) becomes
    // "LONGPATTERN~".
    if (name.size() > 12) name = name.substr(0, 11) + "~";
    return name;
}

// ---------------------------------------------------------------- the panel's boxes
void drawFileBox() {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    box(FILE_BOX);
    fileRow(308, "Train file", trainSet);
    fileRow(321, "Input file", inputSet);
}

void drawDisplayTypeValue() {
    value(DISPLAY_TYPE_VALUE, 116, 353,
          explorerState.displayType != GRAPHIC ? "NUMERICAL" : "GRAPHIC");
}

void drawDisplayFlag(DisplayFlag flag) {
    // The switches are in DisplayFlag order, so one index picks both the switch and its value
    // area. Any nonzero switch shows '+'.
    const int16_t switches[3] = {explorerState.sPlaneDisplaying, explorerState.cPlaneDisplaying,
                                 explorerState.weightDisplaying};
    value(FLAG_VALUES[flag], 40, FLAG_TEXT_Y[flag], switches[flag] != 0 ? "+" : "-");
}

void drawDisplayTypeBox() {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    box(DISPLAY_BOX);
    text(31, 353, "Display type :", WHITE);
    drawDisplayTypeValue();
    // The loop relies on the flags being 0..2 to index FLAG_TEXT_Y and FLAG_LABELS. Each label
    // starts at 59, just right of its value area, which ends at 58.
    for (int f = FLAG_S_PLANE; f <= FLAG_WEIGHT; ++f) {
        drawDisplayFlag(static_cast<DisplayFlag>(f));
        text(59, FLAG_TEXT_Y[f], FLAG_LABELS[f], WHITE);
    }
}

void drawTrainTypeValue() {
    const int t = explorerState.trainType;
    value(TRAIN_TYPE_VALUE, 283, 308, t >= 0 && t <= 2 ? TRAIN_TYPE_TEXTS[t] : "");
}

void drawNetInputValue() {
    const int n = explorerState.netInput;
    value(NET_INPUT_VALUE, 283, 321, n >= 0 && n <= 3 ? NET_INPUT_TEXTS[n] : "");
}

void drawTrainTypeBox() {
    const CursorHidden hidden;
    {
        const DrawSettingsKept kept;
        box(TRAIN_BOX);
        text(214, 308, "Train type", WHITE);
        text(274, 308, ":", WHITE);
        text(214, 321, "Net input", WHITE);
        text(274, 321, ":", WHITE);
    }
    drawTrainTypeValue();
    drawNetInputValue();
}

void drawLastRecognitionBox() {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    box(RECOGNITION_BOX);
    // The spaces place '+', '-' and '?' over the three percentage columns, which are
    // right-justified at 125, 161 and 198 below.
    text(31, 421, "Recognition   +     -     ?", WHITE);
    setColour(WHITE);
    line(29, 430, 198, 430);
    line(96, 418, 96, 442);
    text(31, 438, "Last", WHITE);
    const float correct = recognitionStats.lastCorrect;
    const float incorrect = recognitionStats.lastIncorrect;
    // Undecided is whatever remains, clamped at zero. For example, 60.4 correct and 40.0 incorrect
    // gives -0.4, which is shown as "  0%".
    float undecided = 100.0f - correct - incorrect;
    if (undecided < 0.0f) undecided = 0.0f;
    text(125, 438, percent(correct), WHITE, RIGHT_TEXT);
    text(161, 438, percent(incorrect), WHITE, RIGHT_TEXT);
    text(198, 438, percent(undecided), WHITE, RIGHT_TEXT);
}

void drawEpochsValue() {
    const int epochs = explorerState.epochs;
    // The value is right-justified at 340, four pixels inside the area's right edge at 344, so the
    // strokes that reach past the measured width still land inside the cleared area.
    value(EPOCHS_VALUE_AREA, 340, 355, countThatFits(epochs, EPOCHS_VALUE_AREA, 340), RIGHT_TEXT);
}

void drawEpochsBox() {
    const CursorHidden hidden;
    {
        const DrawSettingsKept kept;
        numberBox(EPOCHS_BOX, 355, "Num. of epoches");
    }
    drawEpochsValue();
}

void drawCurrentModuleValue() {
    // The module number is drawn as is; unlike the epochs, it gets no thousands form.
    value(CURRENT_MODULE_VALUE, 340, 385, number(explorerState.currentModule), RIGHT_TEXT);
}

void drawCurrentModuleBox() {
    const CursorHidden hidden;
    {
        const DrawSettingsKept kept;
        numberBox(CURRENT_MODULE_BOX, 385, "Current module");
    }
    drawCurrentModuleValue();
}

// ---------------------------------------------------------------- the Net Input windows
void drawNetInputWindows() {
    const CursorHidden hidden;
    {
        const DrawSettingsKept kept;
        // Both windows are drawn without saving what lies beneath, so nothing can be given back
        // when they are covered.
        openWindow(NET_INPUT_WINDOW, WINDOW_SCHEME, "Net Input", false);
        openWindow(IDENTIFY_WINDOW, WINDOW_SCHEME, "Identify as", false);
        box(SIZE_BOX);
        text(432, 437, "Size:", WHITE);
        // drawButton is given a modifiable copy because PAGE_BUTTON itself is a constant.
        Rect page = PAGE_BUTTON;
        selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
        drawButton(page, BUTTON_SCHEME, "PAGE", 4, false);
    }
    drawNetInputPattern();
}

// ---------------------------------------------------------------- the whole panel
void drawExplorerPanel() {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    // The window comes first because every box and button after it is drawn over it.
    openWindow(PANEL_WINDOW, WINDOW_SCHEME, "Explorer Panel", false);
    drawNetInputWindows();
    panelButton(VIEW_BUTTON, 242, 412, "VIEW");
    panelButton(TRAIN_BUTTON, 313, 412, "TRAIN");
    panelButton(RECOGNIZE_BUTTON, 277, 437, "RECOGNIZE");
    drawFileBox();
    drawDisplayTypeBox();
    drawTrainTypeBox();
    drawLastRecognitionBox();
    drawEpochsBox();
    drawCurrentModuleBox();
}
