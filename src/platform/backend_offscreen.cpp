// The offscreen backend: a surface with no window, no pointer and no input, for programs that
// only draw into memory and write PNG files (dorv-batch's figures). Every frame presented goes
// nowhere; the clock is the system's.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/backend.h"
#include "platform/day_clock.h"

namespace {

bool offscreenOpen = false;

}  // namespace

bool backendOpen(std::string&) {
    offscreenOpen = true;
    return true;
}

void backendClose() {
    offscreenOpen = false;
}

bool backendIsOpen() {
    return offscreenOpen;
}

bool backendHasMouse() {
    return false;
}

bool backendPollEvent(BackendEvent&) {
    return false;
}

void backendPresent(const uint8_t*, const uint8_t[16][3]) {}

uint64_t backendMillis() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void backendSleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

long long backendCalendarSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

uint32_t backendMillisSinceMidnight() {
    return millisSinceLocalMidnight();
}

bool backendShowsFrames() {
    return false;
}

void backendWarpPointer(int, int) {}

void backendIdle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
