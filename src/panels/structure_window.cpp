// The structure editor's windows: layout, figures and drawing.
#include "panels/structure_window.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gui/screen.h"

int64_t memoryAtOpen = 0;

namespace {

constexpr Rect BACKGROUND{40, 40, 610, 260};  // the network window and its shadow
constexpr Rect STRUCTURE_RECT{40, 40, 410, 250};
constexpr Rect NUMBER_RECT{430, 40, 600, 135};
constexpr Rect MEMORY_RECT{430, 155, 600, 250};
constexpr Rect TABLE_AREA{55, 78, 332, 240};
constexpr Rect MODULES_VALUE_AREA{345, 116, 395, 128};
constexpr Rect CELLS_AREA{530, 80, 585, 90};
constexpr Rect WEIGHTS_AREA{530, 100, 585, 110};
constexpr Rect REQUESTED_AREA{550, 195, 596, 205};
constexpr Rect FREE_AREA{550, 214, 596, 224};

constexpr int FONT_SIZE = 4;
constexpr int ROW_LABEL_X = 70;
constexpr int64_t MEMORY_RESERVE = 80000;  // kept free for the program's other needs
// The free heap is counted up to the largest 32-bit figure: every structure within the ranges
// needs less, so the check decides as with the whole figure, and the number shown keeps to ten
// digits.
constexpr int64_t FREE_HEAP_LIMIT = INT32_MAX;

// Text at (x, y), vertically centred, in the small font at size 4; the caller hides the cursor.
void putText(int x, int y, const std::string& text, int colour, int horizontal) {
    const DrawSettingsKept kept;
    selectSmallFont(FONT_SIZE, horizontal, CENTER_TEXT);
    setColour(colour);
    outTextXY(x, y, text);
}

std::string formatted(const char* format, long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A plane or mask size shown as "side x side".
std::string sizeText(int side) {
    char text[32];
    std::snprintf(text, sizeof text, "%3d x %-3d", side, side);
    return text;
}

bool isSLayer(int k) {
    return k % 2 == 1;
}

std::string rowLabel(int k) {
    if (k == 0) return "U0";
    return std::string(isSLayer(k) ? "US" : "UC") + std::to_string((k + 1) / 2);
}

// The colour a cell is drawn in by the table: white when the editor cannot change it.
int cellColour(int k, int j) {
    const int lastLayer = 2 * netDefinition.numModules;
    if (k == lastLayer) return WHITE;
    if (j == STRUCTURE_PLANE_NUMBER && !isSLayer(k)) return WHITE;
    return LIGHTRED;
}

std::string cellText(int k, int j) {
    const NetDefinition& d = netDefinition;
    if (j == STRUCTURE_PLANE_NUMBER) return formatted("%lld", d.planeNumber[k]);
    return sizeText(j == STRUCTURE_PLANE_SIZE ? d.planeSize[k] : d.maskSize[k]);
}

void putCell(int k, int j, int colour) {
    const int pitch = structureRowPitch(netDefinition.numModules);
    putText(structureColumnX(j), structureRowY(k, pitch) - 1, cellText(k, j), colour, CENTER_TEXT);
}

void drawSideWindows() {
    openWindow(NUMBER_RECT, WINDOW_SCHEME, "Number of ...", false);
    openWindow(MEMORY_RECT, WINDOW_SCHEME, "Memory", false);
    const CursorHidden hidden;
    putText(450, 85, "cells", WHITE, LEFT_TEXT);
    putText(525, 85, ":", WHITE, LEFT_TEXT);
    putText(450, 104, "weights", WHITE, LEFT_TEXT);
    putText(525, 104, ":", WHITE, LEFT_TEXT);
    putText(436, 200, "Requested memory", WHITE, LEFT_TEXT);
    putText(542, 200, ":", WHITE, LEFT_TEXT);
    putText(436, 219, "Free memory", WHITE, LEFT_TEXT);
    putText(542, 219, ":", WHITE, LEFT_TEXT);
}

// A figure right-justified in its refilled value area.
// A figure right-justified at x inside its value area: in full when its digits fit between the
// area's left edge and x, else in kilo-, mega- or gigabyte units (of 1024) so that no ink falls
// outside what is cleared for it, whatever the machine's memory.
std::string figureThatFits(long long value, int width) {
    static const char* const UNITS[] = {"", "K", "M", "G", "T"};
    const DrawSettingsKept kept;  // the font is selected for measuring only
    selectSmallFont(FONT_SIZE, RIGHT_TEXT, CENTER_TEXT);
    std::string text;
    for (int unit = 0; unit < 5; ++unit, value /= 1024) {
        text = std::to_string(value) + UNITS[unit];
        if (textWidth(text) <= width) break;
    }
    return text;
}

void putFigure(const Rect& area, int x, int y, long long value) {
    fillRect(area, BLUE);
    putText(x, y, figureThatFits(value, x - area.x1), WHITE, RIGHT_TEXT);
}

}  // namespace

// ---------------------------------------------------------------- geometry
int structureRowPitch(int modules) {
    return 177 / (2 * modules + 2);
}

int structureRowY(int k, int pitch) {
    return 75 + (k + 1) * pitch;
}

int structureColumnX(int j) {
    return 130 + 85 * j;
}

Rect structureCellRect(int k, int j, int pitch) {
    const int x = structureColumnX(j), y = structureRowY(k, pitch), half = (pitch - 4) / 2;
    return {static_cast<int16_t>(x - 30), static_cast<int16_t>(y - half),
            static_cast<int16_t>(x + 30), static_cast<int16_t>(y + half)};
}

void appendStructureCellRows(ClickRows& rows, int modules, bool (*editable)(int k, int j),
                             ClickAction action, int16_t repeat) {
    const int pitch = structureRowPitch(modules);
    for (int k = 0; k < 2 * modules; ++k) {
        for (int j = 0; j < 3; ++j) {
            if (!editable(k, j)) continue;
            const auto cell = static_cast<int16_t>(k * 3 + j);
            rows.push_back(
                {structureCellRect(k, j, pitch), EDGES_INCLUDED, ANY_BUTTON, repeat, action, cell});
        }
    }
}

// ---------------------------------------------------------------- figures
int64_t structureCellCount(const NetDefinition& d) {
    int64_t cells = d.planeSizeSquared[0];
    for (int k = 1; k <= 2 * d.numModules; ++k)
        cells += int64_t{d.planeNumber[k]} * d.planeSizeSquared[k];
    return cells;
}

int64_t structureWeightCount(const NetDefinition& d) {
    int64_t weights = 0;
    for (int k = 1; k <= 2 * d.numModules; ++k) {
        // An S-layer beyond the first sees every plane of the C-layer before it.
        const int64_t inputs = isSLayer(k) && k >= 3 ? d.planeNumber[k - 1] : 1;
        weights += int64_t{d.planeNumber[k]} * d.maskSizeSquared[k] * inputs;
    }
    return weights;
}

int64_t (*freeHeapReader)() = systemFreeHeap;

int64_t freeHeapBytes() {
    return freeHeapReader();
}

int64_t systemFreeHeap() {
    // The engine's one reader of the system's free memory; unknown counts as none.
    const int64_t available = availableMemoryBytes();
    return available < 0 ? 0 : std::min<int64_t>(available, FREE_HEAP_LIMIT);
}

int64_t availableNetMemory(int64_t freeHeap, int64_t atOpen) {
    const int64_t available = freeHeap + atOpen - MEMORY_RESERVE;
    return available > 0 ? available : 0;
}

// ---------------------------------------------------------------- drawing
void drawStructureWindow() {
    {
        const CursorHidden hidden;
        fillRect(BACKGROUND, DARKGRAY);
    }
    openWindow(STRUCTURE_RECT, WINDOW_SCHEME, "Structure", false);
    drawOkCancelPair(370, 170, 370, 220);
    drawRaisedBox(STRUCTURE_MODULES_BOX, BOX_SCHEME, 0, 5, false);
    {
        const CursorHidden hidden;
        putText(370, 97, "Num. of", WHITE, CENTER_TEXT);
        putText(370, 107, "modules:", WHITE, CENTER_TEXT);
    }
    drawSideWindows();
    memoryAtOpen = netMemoryBytes64(netDefinition);
    drawStructureTable();
}

void drawStructureTable() {
    const NetDefinition& d = netDefinition;
    const int pitch = structureRowPitch(d.numModules);
    const CursorHidden hidden;
    fillRect(TABLE_AREA, BLUE);
    putText(100, 70, "Plane number   Plane size     Mask size", WHITE, LEFT_TEXT);
    for (int k = 0; k <= 2 * d.numModules; ++k) {
        putText(ROW_LABEL_X, structureRowY(k, pitch), rowLabel(k), WHITE, CENTER_TEXT);
        const int columns = k == 0 ? 2 : 3;  // the input layer has no mask
        for (int j = 0; j < columns; ++j)
            putCell(k, j, cellColour(k, j));
    }
    fillRect(MODULES_VALUE_AREA, LIGHTBLUE);
    putText(370, 121, formatted("%lld", d.numModules), LIGHTMAGENTA, CENTER_TEXT);
    drawMemoryFigures();
}

void drawMemoryFigures() {
    const NetDefinition& d = netDefinition;
    putFigure(CELLS_AREA, 582, 85, structureCellCount(d));
    putFigure(WEIGHTS_AREA, 582, 104, structureWeightCount(d));
    putFigure(REQUESTED_AREA, 595, 200, netMemoryBytes64(d));
    putFigure(FREE_AREA, 595, 219, availableNetMemory(freeHeapBytes(), memoryAtOpen));
}

void drawStructureCell(int k, int j, int colour) {
    fillRect(structureCellRect(k, j, structureRowPitch(netDefinition.numModules)), BLUE);
    putCell(k, j, colour);
}
