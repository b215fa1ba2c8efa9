// The windows of the structure editor, drawn over the network window: 'Structure' (the table
// of layers with plane number, plane size and mask size, the number of modules, OK and CANCEL),
// 'Number of ...' (cells and weights) and 'Memory' (what the structure needs and what is free).
// The editing itself is app/structure_edit.
#pragma once

#include <cstdint>

#include "engine/net.h"
#include "gui/interaction.h"
#include "gui/windows.h"

// ---------------------------------------------------------------- geometry
// Rows k = 0 .. 2m (U0, US1, UC1, ...) and columns j = 0 plane number, 1 plane size, 2 mask size.
constexpr int STRUCTURE_PLANE_NUMBER = 0;
constexpr int STRUCTURE_PLANE_SIZE = 1;
constexpr int STRUCTURE_MASK_SIZE = 2;

constexpr Rect STRUCTURE_OK_AREA{355, 165, 385, 181};
constexpr Rect STRUCTURE_CANCEL_AREA{346, 212, 394, 228};
constexpr Rect STRUCTURE_MODULES_BOX{345, 90, 395, 128};

// The row pitch for m modules: 177 / (2m + 2).
int structureRowPitch(int modules);
// The centre line of row k and the centre of column j.
int structureRowY(int k, int pitch);
int structureColumnX(int j);
// The cell of row k, column j: x(j) - 30 .. x(j) + 30, y(k) - (p - 4) / 2 .. y(k) + (p - 4) / 2.
Rect structureCellRect(int k, int j, int pitch);
// The click rows of the table's cells for m modules, one per cell that `editable` accepts, each
// with `action` and `repeat`; the cell is k * 3 + j.
void appendStructureCellRows(ClickRows& rows, int modules, bool (*editable)(int k, int j),
                             ClickAction action, int16_t repeat);

// ---------------------------------------------------------------- figures
// Cells and weights the structure implies (64-bit, so that no structure within the ranges
// wraps).
int64_t structureCellCount(const NetDefinition& d);
int64_t structureWeightCount(const NetDefinition& d);

// What the net occupied when the window was opened: a structure change gives it back.
extern int64_t memoryAtOpen;
// The memory the heap can still give, in bytes: what freeHeapReader says (tests put a fixed
// figure there; the program reads the system's free memory with systemFreeHeap, through the
// engine's one reader of MemAvailable, capped at 2^31 - 1 and 0 when unknown).
int64_t freeHeapBytes();
int64_t systemFreeHeap();
extern int64_t (*freeHeapReader)();
// Memory a new net may take: the free heap plus memoryAtOpen, less a reserve of 80,000 bytes;
// 0 when that is not positive.
int64_t availableNetMemory(int64_t freeHeap, int64_t atOpen);

// ---------------------------------------------------------------- drawing
// The three windows over the network window, memoryAtOpen taken, then the table.
void drawStructureWindow();
// The table area cleared, the header, every row and the number of modules, then the figures.
void drawStructureTable();
// The cells, weights, requested and free figures (the caller hides the mouse cursor).
void drawMemoryFigures();
// One cell refilled blue and its value written in `colour` (the caller hides the cursor).
void drawStructureCell(int k, int j, int colour);
