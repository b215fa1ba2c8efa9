// The network window.
#include "panels/network_window.h"

#include <cstdio>

#include "engine/net.h"
#include "gui/screen.h"

namespace {

// The label x positions are where left-justified text starts. The ALPHA and DECISION value x
// positions are also where the value areas redrawn by drawParameterValue begin.
constexpr int ROW_LABEL_X = 70;
constexpr int HEADER_X = 100;
constexpr int HEADER_Y = 70;
constexpr int ALPHA_LABEL_X = 100;
constexpr int DECISION_LABEL_X = 273;
constexpr int ALPHA_VALUE_X = 200;
constexpr int DECISION_VALUE_X = 395;

int16_t i16(int value) {
    return static_cast<int16_t>(value);
}

std::string formatted(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string sizeText(int size) {
    char text[48];
    std::snprintf(text, sizeof text, "%3d x %-3d", size, size);
    return text;
}

std::string rowLabel(int k) {
    char text[16];
    // Row 0 is the input layer. An odd k is the S-layer and an even k the C-layer of module (k +
    // 1) / 2, so 3 gives "US2" and 4 gives "UC2".
    if (k == 0) return "U0";
    std::snprintf(text, sizeof text, k % 2 == 1 ? "US%d" : "UC%d", (k + 1) / 2);
    return text;
}

// Columns shown in row k: 2 for U0, 6 for an S-layer, 3 for a C-layer.
int columnsOfRow(int k) {
    if (k == 0) return 2;
    return k % 2 == 1 ? 6 : 3;
}

void drawRow(int k) {
    setColour(WHITE);
    outTextXY(ROW_LABEL_X, networkRowY(k), rowLabel(k));
    for (int c = 0; c < columnsOfRow(k); ++c) {
        // Columns from COLUMN_S_COLUMN on are drawn in the value colour. These are the columns
        // appendNetworkCellRows makes clickable.
        setColour(c < COLUMN_S_COLUMN ? int{WHITE} : int{dynamicValueColour});
        outTextXY(networkColumnX(c), networkRowY(k) - 1, networkCellText(k, c));
    }
}

std::string alphaText() {
    return formatted("%-8.5f", netDefinition.alpha);
}

std::string decisionText() {
    return std::to_string(netDefinition.decision);
}

}  // namespace

int networkRowPitch() {
    // The 180 pixels are shared among 2 * numModules + 3 rows using integer division. With 4
    // modules the pitch is 180 / 11 = 16, so row 0 is at y 75 + 16 = 91.
    return 180 / (2 * netDefinition.numModules + 3);
}

int networkRowY(int k) {
    return 75 + (k + 1) * networkRowPitch();
}

int networkColumnX(int c) {
    return 130 + 85 * c;
}

int networkParameterLineY() {
    // With 4 modules and a pitch of 16, this gives (320 + 9 * 16 + 5) / 2 + 4 = 469 / 2 + 4 = 238.
    return (250 + 40 + 30 + (2 * netDefinition.numModules + 1) * networkRowPitch() + 5) / 2 + 4;
}

Rect networkCellRect(int k, int c) {
    // The cell is 60 pixels wide around its column's centre and 2d + 1 tall around the row's y. A
    // pitch of 16 gives d = 6, so the cell spans y - 6 .. y + 6.
    const int d = (networkRowPitch() - 4) / 2;
    const int x = networkColumnX(c), y = networkRowY(k);
    return {i16(x - 30), i16(y - d), i16(x + 30), i16(y + d)};
}

void appendNetworkCellRows(ClickRows& rows, ClickAction action, int16_t repeat) {
    // Only odd rows (the S-layers) get click rows, one for each column from S-column to q. Each
    // row's cell value encodes both row and column as k * NETWORK_CELL_STRIDE + c.
    for (int k = 1; k < 2 * netDefinition.numModules; k += 2) {
        for (int c = COLUMN_S_COLUMN; c <= COLUMN_Q; ++c) {
            const auto cell = static_cast<int16_t>(k * NETWORK_CELL_STRIDE + c);
            rows.push_back(
                {networkCellRect(k, c), EDGES_INCLUDED, ANY_BUTTON, repeat, action, cell});
        }
    }
}

Rect alphaValueBox() {
    const int y = networkParameterLineY();
    return {95, i16(y - 8), 240, i16(y + 8)};
}

Rect decisionValueBox() {
    const int y = networkParameterLineY();
    return {268, i16(y - 8), 430, i16(y + 8)};
}

std::string networkCellText(int k, int c) {
    // The r and q columns are indexed by module, while the other columns are indexed by row k. Any
    // column not handled here shows an empty string.
    const int module = (k + 1) / 2;
    switch (c) {
        case 0:
            return std::to_string(netDefinition.planeNumber[k]);
        case 1:
            return sizeText(netDefinition.planeSize[k]);
        case 2:
            return sizeText(netDefinition.maskSize[k]);
        case COLUMN_S_COLUMN:
            return sizeText(netDefinition.sColumn[k]);
        case COLUMN_R:
            return formatted("%8.2f", netDefinition.r[module]);
        case COLUMN_Q:
            return formatted("%7.1f", netDefinition.q[module]);
        default:
            return {};
    }
}

void drawNetworkWindow() {
    const CursorHidden hidden;
    openWindow(NETWORK_WINDOW_RECT, WINDOW_SCHEME, "NeoCognitron Neural Net", false);
    selectSmallFont(4, LEFT_TEXT, CENTER_TEXT);
    setColour(WHITE);
    outTextXY(HEADER_X, HEADER_Y,
              "Plane number   Plane size     Mask size      S-column       r param.      q param.");
    setTextJustify(CENTER_TEXT, CENTER_TEXT);
    // The rows run from k = 0 to 2 * numModules, one per layer. Centred justification is in effect
    // for these rows and is set back to left for the parameter line.
    for (int k = 0; k <= 2 * netDefinition.numModules; ++k)
        drawRow(k);
    setTextJustify(LEFT_TEXT, CENTER_TEXT);
    const int y = networkParameterLineY();
    setColour(WHITE);
    outTextXY(ALPHA_LABEL_X, y - 1, "Alpha parameter: ");
    outTextXY(DECISION_LABEL_X, y - 1, "Decision parameter: ");
    setColour(dynamicValueColour);
    outTextXY(ALPHA_VALUE_X, y - 1, alphaText());
    outTextXY(DECISION_VALUE_X, y - 1, decisionText());
}

void drawNetworkCellValue(int k, int c) {
    const Rect cell = networkCellRect(k, c);
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    // The cell is refilled blue so a shorter new value leaves nothing of the old one. The value is
    // then centred one pixel above the cell's middle, as the rows of drawNetworkWindow are.
    fillRect(cell, BLUE);
    selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
    setColour(dynamicValueColour);
    outTextXY((cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2 - 1, networkCellText(k, c));
}

// The value areas of the parameter line start at the values and end with their boxes.
static void drawParameterValue(int x, int right, const std::string& text) {
    const int y = networkParameterLineY();
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    // The cleared area starts at the value, not at the value box's left edge (95 or 268), so the
    // label in front of it stays.
    fillRect({i16(x), i16(y - 8), i16(right), i16(y + 8)}, BLUE);
    selectSmallFont(4, LEFT_TEXT, CENTER_TEXT);
    setColour(dynamicValueColour);
    outTextXY(x, y - 1, text);
}

void drawAlphaValue() {
    drawParameterValue(ALPHA_VALUE_X, 240, alphaText());
}

void drawDecisionValue() {
    drawParameterValue(DECISION_VALUE_X, 430, decisionText());
}
