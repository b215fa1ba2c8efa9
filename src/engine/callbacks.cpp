// The engine's callbacks and their defaults.
#include "engine/callbacks.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>

EngineCallbacks engineCallbacks;

namespace {

constexpr double TICKS_PER_SECOND = 1193182.0 / 65536.0;

// Ticks since local midnight from the system clock.
uint32_t systemTimerTicks() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const double sinceMidnight =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + millis / 1000.0;
    return static_cast<uint32_t>(sinceMidnight * TICKS_PER_SECOND);
}

}  // namespace

void reportRunProgress(RunEvent event, int value, int total) {
    if (engineCallbacks.progress != nullptr) engineCallbacks.progress({event, value, total});
}

bool escapeAmongWaitingKeys() {
    return engineCallbacks.takeKeys != nullptr && engineCallbacks.takeKeys();
}

void discardWaitingKeys() {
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
    throw std::bad_alloc();
}

long long engineCalendarSeconds() {
    if (engineCallbacks.calendarSeconds != nullptr) return engineCallbacks.calendarSeconds();
    return static_cast<long long>(std::time(nullptr));
}

uint32_t engineTimerTicks() {
    if (engineCallbacks.timerTicks != nullptr) return engineCallbacks.timerTicks();
    return systemTimerTicks();
}
