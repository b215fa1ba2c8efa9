/*
 * Pauses between repeats of a held button and claims the hold on the first step.
 */
#include "gui/stepping.h"

#include "platform/input.h"

void repeatPause(int16_t& held, int16_t field, const RepeatTiming& timing) {
    delayMs(timing.stepMs);
    if (held == HELD_IDLE) {
        delayMs(timing.firstPauseMs);
        held = field;
    }
}
