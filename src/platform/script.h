// Scripted input for the headless backend: timed events against a virtual clock.
//
// The virtual clock starts at 0 and advances by 1 ms at every input poll and by the length of
// every delay. An event is delivered by the first poll at or after its time. When the script is
// exhausted and the program keeps waiting for input (polls that find nothing new for a whole
// virtual second), the run ends by throwing ScriptExhausted. With no script loaded (dorv-batch),
// polls simply find nothing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("input script exhausted") {}
};

enum class ScriptAction : uint8_t {
    MOVE,
    PRESS,
    RELEASE,
    KEYS,
    WHEEL,
    SCREENSHOT,
    TEXT_SCREENSHOT,
    CLOSE
};

struct ScriptEvent {
    uint64_t atMs;  // virtual time of delivery
    ScriptAction action;
    int x = 0, y = 0;  // MOVE
    int button = 0;    // PRESS, RELEASE: 1 left, 2 right
    std::string text;  // KEYS: queue bytes; SCREENSHOT: PNG path
    int notches = 0;   // WHEEL: positive away from the user
};

// Replaces the script and restarts the virtual clock at 0.
void loadScript(const std::vector<ScriptEvent>& events);
// Parses a script text, one command a line, '#' comments:
//   wait MS | move X Y | press left|right | release left|right | click X Y [left|right]
//   tap X Y [left|right] | wheel N | key N (a byte) | ext N (0 then scan code N) | type TEXT
//   shot PATH | textshot PATH | close
// Each command happens at the current script time; `wait` advances it; `click` is a move, a
// press 20 ms later and a release 20 ms after that, and the script time moves on to the release.
// `tap` is a click as a touchpad makes it: the move, the press and the release all at once, so
// one poll sees the press and the release together. `wheel` turns the wheel N notches (negative:
// towards the user).
// TEXT is typed byte for byte (code page 437); a line whose first non-blank is '#' is a comment.
// Throws std::invalid_argument on a bad line.
std::vector<ScriptEvent> parseScript(const std::string& text);
// Removes any script: polls find nothing and never throw.
void clearScript();
bool scriptExhausted();
uint64_t virtualMillis();

// dorv-batch runs on the system clock (its logbooks show real dates and durations); tests and
// scripted runs keep the virtual clock.
void useSystemClock(bool system);
// Test hook: called with every script event just before it is delivered (after the program has
// done what the events before it asked, up to its next look at the input). Null: none.
void setScriptEventHook(void (*hook)(const ScriptEvent& event));
// Test hook: start-up finds no mouse and/or no display.
void simulateMissingDevices(bool mouse, bool display);
