/*
 * Binds the generic hold-stepping helpers to the Explorer state's autoRepeat, the one hold every
 * controller shares.
 */
#include "app/workmode.h"

#include "gui/stepping.h"

bool fieldMayStep(AutoRepeat field) {
    return repeatAllows(explorerState.autoRepeat, field);
}

void autoRepeatPause(AutoRepeat field) {
    repeatPause(explorerState.autoRepeat, field, FIELD_REPEAT);
}

void autoRepeatButtonsUp() {
    explorerState.autoRepeat = REPEAT_IDLE;
}
