// The one auto-repeat rule of held mouse buttons, shared by every stepping field and by the file
// dialog's scroll arrows.
//
// A loop keeps one "held" value: 0 (idle) when no field is being stepped, else the own value of
// the field the held button steps. A field reacts only while the held value is idle or its own.
// After it has changed and redrawn its value it pauses a step; the first time (held idle) it
// pauses longer and makes the held value its own, so that the loop does not wait for the button's
// release and steps the same field again on its next pass. A pass that finds no button down sets
// the held value back to idle.
#pragma once

#include <cstdint>

constexpr int16_t HELD_IDLE = 0;

// The pauses of one kind of stepper, in milliseconds.
struct RepeatTiming {
    int stepMs;        // after every step
    int firstPauseMs;  // added after the first step of a press
};

// The panels' steppers: once, again after 265 ms, then every 65 ms.
constexpr RepeatTiming FIELD_REPEAT{65, 200};
// The file dialog's scroll arrows: once, again after 150 ms, then every 50 ms.
constexpr RepeatTiming ARROW_REPEAT{50, 100};

// True when a field with its own value `field` may step while the held value is `held`.
inline bool repeatAllows(int16_t held, int16_t field) {
    return held == HELD_IDLE || held == field;
}

// The pause after a step; the first one of a press also makes `held` the field's own value.
void repeatPause(int16_t& held, int16_t field, const RepeatTiming& timing);
