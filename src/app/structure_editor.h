// The structure editor: the modal loop of Structure/Change. It replaces the network window by the
// structure windows, steps or takes typed values of the editable cells and of the number of
// modules, and ends with OK (the net rebuilt when the structure changed and the memory suffices)
// or CANCEL (the structure it started from given back). Commands that would leave it are refused.
#pragma once

#include <cstdint>

#include "app/modal_loop.h"
#include "app/structure_edit.h"

// The click table of the editor after its cells' rows: OK, CANCEL, the modules box, the rest of
// the table.
extern const ClickRow STRUCTURE_CLICK_ROWS[];
extern const int STRUCTURE_CLICK_ROW_COUNT;

// Runs the editor until OK or CANCEL; the network window is redrawn when it returns.
void editStructure();
// The editor's handling of a menu command: its own loads, Net/Save of the net as allocated and
// the refused DOS shell before the dispatcher; the refusals of the other mode commands after it.
bool structureHandlesBeforeDispatch(MenuCommand command);
void structureMenuCommand(MenuCommand command, int16_t loaded);
