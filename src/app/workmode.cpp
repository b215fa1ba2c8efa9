#include "app/workmode.h"

#include "platform/input.h"

bool fieldMayStep(AutoRepeat field) {
    return explorerState.autoRepeat == REPEAT_IDLE || explorerState.autoRepeat == field;
}

void autoRepeatPause(AutoRepeat field) {
    delayMs(65);
    if (explorerState.autoRepeat == REPEAT_IDLE) {
        delayMs(200);
        explorerState.autoRepeat = field;
    }
}

void autoRepeatButtonsUp() {
    explorerState.autoRepeat = REPEAT_IDLE;
}
