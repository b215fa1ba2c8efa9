// The time of day as the PC's BIOS counts it: milliseconds since local midnight, and the timer
// ticks (1193182 / 65536 a second) that the program's clocks read. Header-only, so that the
// engine library (which links no backend) and the backends share the one rule.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// The BIOS counter wraps at midnight after this many ticks.
constexpr uint64_t BIOS_TICKS_PER_DAY = 0x1800B0;

// Milliseconds since local midnight of the system clock now.
inline uint32_t millisSinceLocalMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return static_cast<uint32_t>(
        (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000LL + millis);
}

// Timer ticks for a time of day in milliseconds: 1193182 / 65536 a second, rounded down, and
// below a whole day's count (a leap second does not wrap the counter early).
inline uint32_t biosTicksFromMillis(uint32_t millisSinceMidnight) {
    const uint64_t ticks = uint64_t{millisSinceMidnight} * 1193182 / 65536000;
    return static_cast<uint32_t>(std::min(ticks, BIOS_TICKS_PER_DAY - 1));
}
