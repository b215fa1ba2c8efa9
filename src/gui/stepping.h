// The one auto-repeat rule of held mouse buttons, shared by every stepping field and by the file
// dialog's scroll arrows (carried out by holdPause of gui/interaction.h).
//
// A loop's hold record names the control (and cell) the held button steps, or HELD_IDLE. A
// stepping control reacts only while the hold is idle or its own. After it has changed and
// redrawn its value it pauses a step; the first time (hold idle, button still down) it pauses
// longer and makes the hold its own, so that the loop does not wait for the button's release and
// steps the same control again on its next pass. A pass that finds no button down, or a new
// press, ends the hold.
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
