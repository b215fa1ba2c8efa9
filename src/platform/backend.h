// The narrow interface between the program and the system it runs on. It is implemented twice
// and chosen when linking: over SDL2 (the interactive program) and as a scripted headless
// backend (tests and dorv-batch). Nothing else in the program sees SDL.
#pragma once

#include <cstdint>
#include <string>

enum class BackendEventKind : uint8_t {
    MOUSE_MOVE,    // x, y on the 640 x 480 surface
    MOUSE_BUTTON,  // button (1 left, 2 right), down
    MOUSE_WHEEL,   // y notches: positive away from the user, negative towards
    KEY_BYTES,     // bytes: one keystroke as queue bytes (one byte, or 0 and a scan code)
    CLOSE,         // the window's close button
    EXPOSED,       // the window must be drawn again
};

struct BackendEvent {
    BackendEventKind kind;
    int x = 0;
    int y = 0;
    int button = 0;
    bool down = false;
    uint8_t bytes[2] = {0, 0};
    int byteCount = 0;
};

// Opens the window; false with a one-line reason when there is none to open.
bool backendOpen(std::string& reason);
void backendClose();
bool backendIsOpen();
// True when the backend has a pointing device (the mouse check of start-up).
bool backendHasMouse();
// Takes one pending event; false when there is none.
bool backendPollEvent(BackendEvent& event);
// Shows a 640 x 480 frame of palette indices with the given 16 RGB colours.
void backendPresent(const uint8_t* pixels, const uint8_t palette[16][3]);
// Monotonic milliseconds (virtual in the headless backend: each poll advances it by 1 ms).
uint64_t backendMillis();
void backendSleepMs(int ms);
// Calendar seconds since the epoch.
long long backendCalendarSeconds();
// Milliseconds since local midnight (the base of the BIOS timer tick counter).
uint32_t backendMillisSinceMidnight();
// True when presented frames are shown to somebody (false headless, where composing them would
// only cost time).
bool backendShowsFrames();
// Moves the real pointer (no-op headless).
void backendWarpPointer(int x, int y);
// Called when a poll found nothing new; the headless backend ends a run whose script is
// exhausted here (throws ScriptExhausted), the SDL backend sleeps about a millisecond.
void backendIdle();
