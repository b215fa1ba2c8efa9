// Parameter editing: the steppers of the values the user may change outside the structure
// editor. A left click adds one step, a right click takes one away, both buttons open a value
// box in which a new value is typed, and a held button keeps stepping by the auto-repeat rule.
// Only the changed value is redrawn.
#pragma once

#include <cstdint>

#include "gui/interaction.h"
#include "gui/windows.h"

// The network window's rows: one per editable cell (S-column, r and q of the S-layer rows),
// alpha, the decision parameter, and the rest of the window, in the order they are tested.
void appendNetworkValueRows(ClickRows& rows);
// The panels' steppers as click-row actions: 'Num. of epoches', 'Num. of tests' and PAGE repeat
// while held; 'Current module' steps once a click.
void epochsRow(Interaction& ui, const ClickRow& row);
void testsRow(Interaction& ui, const ClickRow& row);
void currentModuleRow(Interaction& ui, const ClickRow& row);
void pageRow(Interaction& ui, const ClickRow& row);

// The value steps and editors, without drawing (also used by the tests).
void stepSColumn(int k, int16_t buttons);
void stepR(int module, int16_t buttons);
void stepQ(int module, int16_t buttons);
void stepAlpha(int16_t buttons);
void stepDecision(int16_t buttons);
// The panels' values stepped and redrawn (left up, right down, both a value box).
void stepEpochs(int16_t buttons);
void stepTests(int16_t buttons);
void stepCurrentModule(int16_t buttons);
// PAGE: the next (left) or previous (right) pattern of the set 'Net input' selects, in a cycle.
void stepPage(int16_t buttons);
