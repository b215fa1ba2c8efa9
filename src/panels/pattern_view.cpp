// Pattern cells on the screen and the contents of the 'Net Input' and 'Identify as' windows.
#include "panels/pattern_view.h"

#include <cstdio>

#include "engine/recognition.h"
#include "engine/work_state.h"
#include "gui/screen.h"
#include "gui/windows.h"
#include "platform/graphics.h"

namespace {

// Draws patterns cell by cell at the geometry stored in each Pattern (cellPixels, gridGap,
// originX, originY) and keeps its bitmap in step with what is painted. drawNetInputPattern fits
// the current 'Net input' pattern into its area and writes that fitted geometry into the pattern.
// It then draws the identification in the answer area at the same pitch and offset: a solid square
// for several answers, or the training pattern of the category. Drawing overwrites a pattern's
// stored geometry, so the stored values are those of its last drawing.
constexpr Rect SIZE_VALUE_AREA{466, 430, 479, 445};
constexpr Rect PATTERN_AREA{370, 295, 486, 425};
constexpr Rect ANSWER_AREA{505, 295, 621, 425};
// pitch = 110 / width; for width 16 the pitch is 6, cells are 5 pixels and the offset is (110 -
// 96) / 2 = 7, which centres the pattern.
constexpr int FIT_PIXELS = 110;  // pixels a pattern is fitted into

// Bit position, byte and mask of a cell; false when the cell lies outside the bitmap.
// Cells of no pixels (a pattern too wide for its area) are not painted.
void fillCellPixels(const Pattern& pattern, int column, int row) {
    // The bar starts gridGap past the cell's corner and stops one short of the next, so grid lines
    // at multiples of the pitch are never covered; with cellPixels 5 and gap 1 it spans x+1 to
    // x+5.
    if (pattern.cellPixels <= 0) return;
    const int pitch = pattern.cellPixels + pattern.gridGap;
    const int x = pattern.originX + column * pitch;
    const int y = pattern.originY + row * pitch;
    bar(x + pattern.gridGap, y + pattern.gridGap, x + pitch - 1, y + pitch - 1);
}

void drawGrid(const Pattern& pattern) {
    const int pitch = pattern.cellPixels + pattern.gridGap;
    const int x0 = pattern.originX;
    const int y0 = pattern.originY;
    // t runs from 0 to width inclusive, giving width + 1 vertical lines that enclose every column.
    for (int t = 0; t * pitch <= pattern.width * pitch; ++t) {
        line(x0 + t * pitch, y0, x0 + t * pitch, y0 + pattern.height * pitch);
    }
    for (int t = 0; t * pitch <= pattern.height * pitch; ++t) {
        line(x0, y0 + t * pitch, x0 + pattern.width * pitch, y0 + t * pitch);
    }
}

// The set 'Net input' selects and the pattern at the current index, or null.
Pattern* currentNetInputPattern() {
    PatternSet& set = netInputPatterns();
    const int index = explorerState.currentPattern;
    // Null also covers an empty pattern (width 0 or less), which the callers then skip.
    if (index < 0 || index >= set.count || set.patterns[index].width <= 0) return nullptr;
    return &set.patterns[index];
}

void drawSizeValue(int width) {
    fillRect(SIZE_VALUE_AREA, LIGHTBLUE);
    char text[16];
    std::snprintf(text, sizeof text, "%2d", width);
    selectSmallFont(4, LEFT_TEXT, CENTER_TEXT);
    setColour(WHITE);
    outTextXY(466, 437, text);
}

// A solid yellow square of width x width cells separated by blue gaps: several answers.
void drawSeveralAnswer(int width, int pitch, int cell, int offset) {
    if (cell <= 0) return;
    const CursorHidden hidden;
    setFillStyle(SOLID_FILL, YELLOW);
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < width; ++r) {
            const int x = 509 + offset + c * pitch;
            const int y = 306 + offset + r * pitch;
            bar(x, y, x + cell - 1, y + cell - 1);
        }
    }
}

void drawCategoryAnswer(int category, int cell, int offset) {
    // A category outside the training set draws nothing in the answer area.
    if (category >= trainSet.count) return;
    Pattern& answer = trainSet.patterns[category];
    const CursorHidden hidden;
    // The training pattern takes the input's cell size and offset, so both windows show the same
    // scale.
    answer.cellPixels = static_cast<int16_t>(cell);
    answer.originX = static_cast<int16_t>(509 + offset);
    answer.originY = static_cast<int16_t>(306 + offset);
    drawPattern(answer);
}

}  // namespace

void setPatternCell(Pattern& pattern, int column, int row) {
    size_t byte = 0;
    uint8_t mask = 0;
    // The pixels take the current fill colour, which drawPattern sets to yellow; the bit is set
    // only where patternCellBit finds it.
    fillCellPixels(pattern, column, row);
    if (patternCellBit(pattern, column, row, byte, mask)) pattern.bits[byte] |= mask;
}

void clearPatternCell(Pattern& pattern, int column, int row) {
    size_t byte = 0;
    uint8_t mask = 0;
    // The colour is read before the fill turns blue, so that it can be put back afterwards.
    const int previousColour = getFillSettings().colour;
    setFillStyle(SOLID_FILL, BLUE);
    fillCellPixels(pattern, column, row);
    if (patternCellBit(pattern, column, row, byte, mask))
        pattern.bits[byte] &= static_cast<uint8_t>(~mask);
    setFillStyle(SOLID_FILL, previousColour);
}

void drawPattern(Pattern& pattern) {
    setFillStyle(SOLID_FILL, YELLOW);
    setColour(BLUE);
    if (pattern.gridGap != 0) drawGrid(pattern);
    for (int c = 0; c < pattern.width; ++c) {
        for (int r = 0; r < pattern.height; ++r) {
            // Only set cells are painted, so the area must already be filled blue.
            if (patternCell(pattern, c, r) == 1) setPatternCell(pattern, c, r);
        }
    }
}

void drawNetInputPattern() {
    // Both pattern files must be loaded before anything is drawn.
    if (trainSet.fileName.empty() || inputSet.fileName.empty()) return;
    Pattern* shown = currentNetInputPattern();
    if (shown == nullptr) return;
    const DrawSettingsKept kept;
    const int width = shown->width;
    // Width is at least 1 here because currentNetInputPattern rejects empty patterns.
    const int pitch = FIT_PIXELS / width;
    const int cell = pitch - 1;
    const int offset = (FIT_PIXELS - pitch * width) / 2;
    {
        const CursorHidden hidden;
        drawSizeValue(width);
        fillRect(PATTERN_AREA, BLUE);
        shown->cellPixels = static_cast<int16_t>(cell);
        shown->originX = static_cast<int16_t>(373 + offset);
        shown->originY = static_cast<int16_t>(305 + offset);
        drawPattern(*shown);
        fillRect(ANSWER_AREA, BLUE);
    }
    const int index = explorerState.currentPattern;
    // An index past the identification table counts as NONE. Any non-negative answer is taken as a
    // training-set category.
    const Identification answer = index < IDENTIFICATION_COUNT ? identifications[index] : NONE;
    if (answer == SEVERAL) drawSeveralAnswer(width, pitch, cell, offset);
    if (answer >= 0) drawCategoryAnswer(answer, cell, offset);
}
