// The menu bar at the top of the screen.
#pragma once

// Draws the main menu bar in its place at the top of the screen.
void drawMainMenuBar();
