// The network window: the fixed window at the top of the screen that shows the whole net
// definition, one row per layer with its plane number, plane size, mask size, S-column and the
// module's r and q, and a line with alpha and the decision parameter. It only draws; parameter
// editing uses its geometry to find the value a click hits and its partial redraws to show the
// changed value.
#pragma once

#include <string>

#include "gui/interaction.h"
#include "gui/windows.h"

constexpr Rect NETWORK_WINDOW_RECT{40, 40, 600, 250};
// The editable columns of the S-layer rows.
constexpr int COLUMN_S_COLUMN = 3;
constexpr int COLUMN_R = 4;
constexpr int COLUMN_Q = 5;

// The geometry for the current number of modules.
int networkRowPitch();        // 180 / (2m + 3)
int networkRowY(int k);       // centre line of layer row k
int networkColumnX(int c);    // centre of column c (0 .. 5)
int networkParameterLineY();  // centre of the alpha and decision line
Rect networkCellRect(int k, int c);
Rect alphaValueBox();     // (95, yA - 8)-(240, yA + 8)
Rect decisionValueBox();  // (268, yA - 8)-(430, yA + 8)

// The click rows of the editable cells (S-column, r and q of every S-layer row), one per cell,
// each with `action` and `repeat`; the cell is k * NETWORK_CELL_STRIDE + c.
constexpr int NETWORK_CELL_STRIDE = 8;
void appendNetworkCellRows(ClickRows& rows, ClickAction action, int16_t repeat);

// The text of column c of layer row k as the table shows it.
std::string networkCellText(int k, int c);

// The whole window from the current definition.
void drawNetworkWindow();
// One editable cell of an S-layer row, refilled blue and redrawn.
void drawNetworkCellValue(int k, int c);
// The alpha and the decision values, their value areas refilled blue.
void drawAlphaValue();
void drawDecisionValue();
