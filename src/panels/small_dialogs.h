// Small pieces of the interface that belong to no panel: the about box, the 'Weight
// Initializing' dialog, the 'Please wait a minute.' notice, the prompt that ends a numeric
// listing on the text screen, and the return to the graphics screen after it.
#pragma once

#include "gui/windows.h"

// Where the wait notice's saved screen goes back.
constexpr int PLEASE_WAIT_X = 150;
constexpr int PLEASE_WAIT_Y = 110;
// The text screen of the numeric listings: 80 columns, 50 rows.
constexpr int LISTING_ROWS = 50;

// 0 when the box was shown and closed (OK, Enter or Escape); 1 when the screen beneath could not
// be saved (nothing shown).
int showAboutBox();
// CURRENT MODULE, ALL MODULE or CANCEL; the chosen initialisation is done when it returns.
void askWeightInitializing();
// Draws the notice over a saved screen; the corner it must go back to in x, y. Null (nothing
// drawn) when the screen could not be saved. Leaves the mouse cursor as it was.
SavedArea showPleaseWait(int& x, int& y);
// After a listing: the prompt, then waits for a key or a button, and for the buttons' release;
// the key that ended the wait is taken away.
void waitClickInTextMode();
// Graphics again (from the text screen, when one is shown): the desktop, the menu bar, the
// network window and the Net Input windows. The caller draws its mode's panel.
void reopenGraphicsScreen();
