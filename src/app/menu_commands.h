// The menu commands that act alike in every work mode: loading and saving of structures and
// nets, Exit, and the two Help items. Every mode's loop passes its menu command here first.
#pragma once

#include <cstdint>

#include "gui/menubar.h"

// 1 when a structure or a net was loaded (the caller redraws the network window), else 0. The
// codes each mode handles itself (Structure/Change, Net/Reset, Operating, NO_COMMAND) do
// nothing here and give 0; Exit does not return. DOS shell runs the shell and rebuilds the
// screen with the active mode's panel (a mode that refuses the shell claims the command before
// the dispatcher).
int16_t dispatchMenuCommand(MenuCommand command);
