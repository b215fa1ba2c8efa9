// Structure editing: the rules by which the structure editor changes the net definition (which
// cells may be edited, the steps and bounds of each column, the values that follow a change,
// the number of modules and the last layer), and the end of an edit (OK rebuilds the net when the
// structure changed and the memory suffices; CANCEL gives the shape back). The modal editor
// itself, editStructure, runs these over the structure window.
#pragma once

#include <cstdint>

#include "engine/net.h"
#include "gui/windows.h"
#include "panels/structure_window.h"

// The editable cell under a point: its rectangle, layer k, column j and the row pitch.
struct StructureCell {
    Rect rect;
    int layer;
    int column;
    int pitch;
};

// True when the editor may change column j of layer k: U0's plane size; every column of an
// S-layer; plane size and mask size of a C-layer but the last; nothing of the last layer.
bool structureCellEditable(const NetDefinition& d, int k, int j);

// The rule of one column: its limits, the value box's position, bounds and prompt.
struct StructureColumnRule {
    int16_t lowest, highest;         // left steps up to highest, right down to lowest
    int boxX, boxY;                  // where the value box opens
    int32_t lowerBound, upperBound;  // the box accepts lowerBound < value < upperBound
    const char* prompt;
};
const StructureColumnRule& structureColumnRule(int j);

// Column j of layer k: its value, and setting it with the coupled change (an S-layer's plane
// number is also its C-layer's; a plane size keeps its square, and the last S-layer's plane size
// is the last layer's mask size; a mask size keeps its square).
int16_t structureCellValue(const NetDefinition& d, int k, int j);
void setStructureCell(NetDefinition& d, int k, int j, int16_t value);
// One step of a cell: up with the left button, down with the right, within the column's limits.
void stepStructureCell(NetDefinition& d, int k, int j, int buttons);

// The last layer of n modules takes the last S-layer's plane size as its mask size and becomes
// 1 x 1.
void applyLastLayerRule(NetDefinition& d);
// A left click adds a module (up to 5); a right click removes one (down to 2) and applies the
// last-layer rule. True when the count changed.
bool stepModuleCount(NetDefinition& d, int buttons);
// A count typed in the value box (already within 2 .. 5): set, then the last-layer rule.
void setModuleCount(NetDefinition& d, int16_t modules);

// True when the number of modules and every plane number, plane size and mask size equal the
// shape's.
bool structureMatchesShape(const NetDefinition& d, const NetShape& shape);
// CANCEL: the shape's structure back, with the squares computed from it.
void restoreStructure(NetDefinition& d, const NetShape& shape);
// True when a net of the definition fits in `available` bytes. (OK then rebuilds the net with
// rebuildNet of the engine.)
bool netFitsMemory(const NetDefinition& d, int64_t available);

extern const char* const COMPLETE_STRUCTURE_MESSAGE;
extern const char* const NOT_ENOUGH_NET_MEMORY_MESSAGE;
