// The work-mode state as the controllers see it (the records themselves live with the engine,
// whose runs read them), and the one auto-repeat rule every stepping field follows while a
// mouse button is held.
#pragma once

#include <cstdint>

#include "engine/work_state.h"

// Which field is being stepped while a mouse button is held (3 is not used).
enum AutoRepeat : int16_t {
    REPEAT_IDLE = 0,
    REPEAT_PAGE = 1,
    REPEAT_EPOCHS = 2,
    REPEAT_ALPHA = 4,
    REPEAT_DECISION = 5,
    REPEAT_CELL = 6,
    REPEAT_TESTS = 7,
};

// The auto-repeat rule (gui/stepping.h) on `autoRepeat`, which every work mode shares.
// True when a pass of an event loop may step a field with this repeat value.
bool fieldMayStep(AutoRepeat field);
// After a field changed and redrew its value: the 65 ms pause, and the first 200 ms more when the
// repeat was idle, which then becomes the field's own.
void autoRepeatPause(AutoRepeat field);
// A pass that finds no button down ends any repeat.
void autoRepeatButtonsUp();
