// The engine's callbacks and their defaults.
#include "engine/callbacks.h"
#include "platform/day_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>

// The one shared table. Every entry starts null, so each wrapper below uses its default until a
// front end fills in that entry.
EngineCallbacks engineCallbacks;

namespace {

// Ticks since local midnight from the system clock.
uint32_t systemTimerTicks() {
    // Reads the local time of day in milliseconds and turns it into timer ticks. It is used only
    // when the timerTicks entry is unset.
    return biosTicksFromMillis(millisSinceLocalMidnight());
}

}  // namespace

void reportRunProgress(RunEvent event, int value, int total) {
    if (engineCallbacks.progress != nullptr) engineCallbacks.progress({event, value, total});
}

bool escapeAmongWaitingKeys() {
    return engineCallbacks.takeKeys != nullptr && engineCallbacks.takeKeys();
}

void discardWaitingKeys() {
    // The result is dropped: calling takeKeys empties the waiting keys, and any Escape among them
    // is ignored.
    escapeAmongWaitingKeys();
}

void emitListingText(std::string_view text) {
    if (engineCallbacks.listingText != nullptr) {
        engineCallbacks.listingText(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int waitListingPause() {
    // With no pause entry there is no pause, and 0 means not cancelled, so the listing runs on.
    return engineCallbacks.listingPause != nullptr ? engineCallbacks.listingPause() : 0;
}

void reportEngineError(const std::string& message) {
    if (engineCallbacks.reportError != nullptr) {
        engineCallbacks.reportError(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

void engineMemoryExhausted(const std::string& message, int code) {
    if (engineCallbacks.memoryExhausted != nullptr) {
        engineCallbacks.memoryExhausted(message, code);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    // This is thrown even when the installed entry returns, so the caller never goes on. That
    // keeps the [[noreturn]] declaration true.
    throw std::bad_alloc();
}

long long engineCalendarSeconds() {
    if (engineCallbacks.calendarSeconds != nullptr) return engineCallbacks.calendarSeconds();
    // By default this is the calendar time from std::time, in seconds.
    return static_cast<long long>(std::time(nullptr));
}

uint32_t engineTimerTicks() {
    if (engineCallbacks.timerTicks != nullptr) return engineCallbacks.timerTicks();
    return systemTimerTicks();
}
