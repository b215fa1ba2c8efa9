// Placeholder until the hover menu bar lands: the bar's strip is left as the desktop.
#include "gui/menubar.h"

void drawMainMenuBar() {}
