// The net view: a full-screen picture of one module, its S-planes, its C-planes and the learned
// masks of its S-cells, each a small grid of cells in which yellow means positive, with ZOOM IN,
// ZOOM OUT and EXIT. Whatever does not fit at the current cell size is not drawn.
#pragma once

// The cell size in pixels, 1 .. 10; it survives from one view to the next.
extern int netViewZoom;
constexpr int NET_VIEW_START_ZOOM = 5;

// Shows module `module` of the net as last computed, until EXIT is clicked. The mouse cursor is
// hidden on entry and on return; the caller rebuilds the screen afterwards.
void showNetView(int module);
// Draws the view's drawing region for `module` at the current zoom (the window and the buttons
// must be there); the drawing origin and clip are the whole screen again afterwards.
void drawNetViewRegion(int module);
