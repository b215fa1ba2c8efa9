// The 'Running Information' window.
#include "panels/running_info.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/net.h"
#include "engine/work_state.h"
#include "files/patterns.h"
#include "gui/screen.h"
#include "platform/input.h"

namespace {

constexpr Rect WINDOW_RECT{87, 78, 305, 331};
constexpr Rect COUNTERS_BOX{99, 109, 290, 206};
constexpr Rect PROGRESS_BOX{99, 221, 290, 263};
constexpr Rect TIME_BOX{99, 278, 290, 312};
constexpr Rect ACTIVITY_AREA{205, 115, 285, 128};
constexpr Rect TEST_AREA{218, 135, 241, 148};
constexpr Rect MODULE_AREA{218, 148, 241, 161};
constexpr Rect EPOCH_AREA{218, 161, 241, 174};
constexpr Rect PATTERN_AREA{218, 174, 241, 187};
constexpr Rect PATTERN_ROW_AREA{218, 174, 281, 186};
constexpr Rect CURRENT_MODULE_AREA{218, 187, 271, 200};
constexpr Rect PERCENT_AREA{151, 246, 174, 260};
constexpr Rect ESTIMATED_AREA{207, 282, 287, 295};
constexpr Rect ELAPSED_AREA{207, 295, 287, 308};

constexpr int LABEL_X = 107;
constexpr int SEPARATOR_X = 202;
constexpr int NUMBER_X = 222;
constexpr int16_t COUNTER_LEFT = 206;  // a counter's refill starts here, right of the ':'
constexpr int TOTAL_X = 245;

// Draws `text` at (x, y) in the small font, size 4, top-aligned, with the cursor hidden; the
// caller's drawing settings are given back.
void drawText(int x, int y, const std::string& text, int colour, int horizontal = LEFT_TEXT) {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    selectSmallFont(4, horizontal, TOP_TEXT);
    setColour(colour);
    outTextXY(x, y, text);
}

std::string formatNumber(const char* formatText, int value) {
    char text[32];
    std::snprintf(text, sizeof text, formatText, value);
    return text;
}

// A label with its ":" separator.
void drawLabel(int y, const char* label, int colour) {
    drawText(LABEL_X, y, label, colour);
    drawText(SEPARATOR_X, y, ":", colour);
}

int textWidthAtSize4(const std::string& text) {
    const DrawSettingsKept kept;  // the font is selected for measuring only
    selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
    return textWidth(text);
}

void showCounter(const Rect& area, int y, int n) {
    // Three digits end one pixel right of the value area; the refill covers that column too, and
    // reaches left to just after the ':' for the longer counts (1000 epochs and more), which end
    // where three digits end, so that no count leaves ink outside what is refilled for it.
    fillRect({COUNTER_LEFT, area.y1, static_cast<int16_t>(area.x2 + 1), area.y2}, LIGHTBLUE);
    const std::string text = formatNumber("%3d", n);
    const int x = NUMBER_X - std::max(0, textWidthAtSize4(text) - textWidthAtSize4("000"));
    drawText(x, y, text, LIGHTRED);
}

// A counter row's label, white with its total when active, light grey without otherwise.
void drawCounterRow(int y, const char* label, int active, int total) {
    drawLabel(y, label, active != 0 ? WHITE : LIGHTGRAY);
    if (active != 0) drawText(TOTAL_X, y, formatNumber("/ %-3d", total), WHITE);
}

void drawLayout(RunRows rows) {
    drawRaisedBox(COUNTERS_BOX, BOX_SCHEME, 0, 5, false);
    drawLabel(116, "Activity", WHITE);
    showActivity((rows & ROW_RECOGNITION) != 0 ? ACTIVITY_RECOGNITION : ACTIVITY_TRAIN);
    drawCounterRow(136, "Current Test", rows & ROW_CURRENT_TEST, testerState.numTests);
    drawTrainedModuleRow(rows & ROW_TRAINED_MODULE);
    drawEpochCountRow(rows & ROW_EPOCH_COUNT);
    drawCurrentPatternRow(rows & ROW_CURRENT_PATTERN);
    drawLabel(188, "Current Module", WHITE);
    drawRaisedBox(PROGRESS_BOX, BOX_SCHEME, 0, 5, false);
    showPercentComplete(0);
    drawText(177, 248, "% Complete", WHITE);
    drawRaisedBox(TIME_BOX, BOX_SCHEME, 0, 5, false);
    drawLabel(283, "Estimated Time         ???", WHITE);
    drawLabel(296, "Elapsed Time", WHITE);
    showElapsedTime(0, 0);
}

}  // namespace

SavedArea openRunningInformation(RunRows rows) {
    SavedArea area = openWindow(WINDOW_RECT, WINDOW_SCHEME, "Running Information", true);
    if (!area) return area;
    drawLayout(rows);
    return area;
}

void showActivity(int kind) {
    fillRect(ACTIVITY_AREA, LIGHTBLUE);
    drawText(245, 116, kind == ACTIVITY_RECOGNITION ? "RECOGNITION" : "TRAIN", LIGHTRED,
             CENTER_TEXT);
}

void showCurrentTest(int n) {
    showCounter(TEST_AREA, 136, n);
}
void showTrainedModule(int n) {
    showCounter(MODULE_AREA, 149, n);
}
void showEpochCount(int n) {
    showCounter(EPOCH_AREA, 162, n);
}
void showCurrentPattern(int n) {
    showCounter(PATTERN_AREA, 175, n);
}

void showCurrentModule(int n, int total) {
    fillRect(CURRENT_MODULE_AREA, LIGHTBLUE);
    drawText(NUMBER_X, 188, formatNumber("%3d", n), LIGHTRED);
    drawText(TOTAL_X, 188, formatNumber("/ %-3d", total), WHITE);
}

void drawTrainedModuleRow(int active) {
    drawCounterRow(149, "Trained Module", active, netDefinition.numModules);
}

void drawEpochCountRow(int active) {
    drawCounterRow(162, "Epoch count", active, explorerState.epochs);
}

void drawCurrentPatternRow(int active, int patterns) {
    fillRect(PATTERN_ROW_AREA, LIGHTBLUE);
    if (patterns == NET_INPUT_PATTERNS) patterns = netInputPatterns().count;
    drawCounterRow(175, "Current Pattern", active, patterns);
}

void showEstimatedTime(int32_t start, int32_t end) {
    fillRect(ESTIMATED_AREA, LIGHTBLUE);
    drawText(247, 283, formatDuration(start, end), WHITE, CENTER_TEXT);
}

void showElapsedTime(int32_t start, int32_t end) {
    fillRect(ELAPSED_AREA, LIGHTBLUE);
    drawText(247, 296, formatDuration(start, end), LIGHTRED, CENTER_TEXT);
    int percent = 0;
    if (estimatedRunSeconds != 0) {
        // 64-bit, so that runs longer than 248 days do not wrap.
        percent = static_cast<int>((int64_t{end} - start) * 100 / estimatedRunSeconds);
    }
    showPercentComplete(percent);
}

void showPercentComplete(int percent) {
    if (percent > 100) percent = 100;
    fillRect(PERCENT_AREA, LIGHTBLUE);
    drawText(154, 248, formatNumber("%3d", percent), LIGHTRED);
    drawFrame(Rect{107, 228, 282, 243}, 1, LIGHTGRAY);
    const int edge = 107 + percent * 174 / 100;
    if (edge <= 280) fillRect(Rect{static_cast<int16_t>(edge + 1), 229, 281, 242}, BLUE);
    if (edge >= 108) fillRect(Rect{108, 229, static_cast<int16_t>(edge), 242}, YELLOW);
}
