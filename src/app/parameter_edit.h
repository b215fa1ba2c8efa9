// Parameter editing: the steppers of the values the user may change outside the structure
// editor. A left click adds one step, a right click takes one away, both buttons open a value
// box in which a new value is typed, and a held button keeps stepping by the auto-repeat rule.
// Only the changed value is redrawn.
#pragma once

#include <cstdint>

#include "gui/windows.h"

// A click strictly inside the network window: the S-column, r and q cells of the S-layer rows,
// alpha and the decision parameter.
void editNetworkValue(int16_t buttons);
// 'Num. of epoches' and 'Current module' of the Explorer panel (the caller has matched the area
// and the repeat condition).
void stepEpochs(int16_t buttons);
void stepCurrentModule(int16_t buttons);
// 'Num. of tests' of the Tester panel (the caller has matched the area and the repeat condition).
void stepTests(int16_t buttons);
// PAGE: 1 when it acted (pointer strictly inside the button, repeat idle or PAGE's own), else 0.
int stepPage(int16_t buttons);
// 1 with the cell's rectangle, its layer row k and column (3, 4 or 5) when the pointer is on an
// editable cell of the network window; else 0.
int hitParameterCell(Rect& cell, int& k, int& column);

// The value steps and editors, without drawing (also used by the tests).
void stepSColumn(int k, int16_t buttons);
void stepR(int module, int16_t buttons);
void stepQ(int module, int16_t buttons);
void stepAlpha(int16_t buttons);
void stepDecision(int16_t buttons);
