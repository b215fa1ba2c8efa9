// Drawing patterns on the screen: the cells of a `Pattern` at its drawing geometry, and the
// 'Net Input' and 'Identify as' windows' contents for the current pattern.
#pragma once

#include "files/patterns.h"

// Fills the cell's pixels in the current fill colour and sets its bit.
void setPatternCell(Pattern& pattern, int column, int row);
// Fills the cell's pixels in blue, clears its bit, and sets the fill back to solid in the colour
// that was current before.
void clearPatternCell(Pattern& pattern, int column, int row);
// The grid (blue lines) and every set cell (yellow); clear cells are not painted.
void drawPattern(Pattern& pattern);

// The size value, the current pattern of the set selected by 'Net input' in the 'Net Input'
// window and its identification in the 'Identify as' window. Draws nothing until both pattern
// files are loaded.
void drawNetInputPattern();
