// The work-mode state as the controllers see it (the records themselves live with the engine,
// whose runs read them), and the own repeat values of the fields a held button steps.
#pragma once

#include <cstdint>

#include "engine/work_state.h"
#include "gui/stepping.h"

// Which field a held mouse button steps (the hold's control; 3 is not used).
enum AutoRepeat : int16_t {
    REPEAT_IDLE = HELD_IDLE,
    REPEAT_PAGE = 1,
    REPEAT_EPOCHS = 2,
    REPEAT_ALPHA = 4,
    REPEAT_DECISION = 5,
    REPEAT_CELL = 6,
    REPEAT_TESTS = 7,
};
