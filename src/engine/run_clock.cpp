// The clock helpers of the runs.
#include "engine/run_clock.h"

#include <cstdio>

#include "engine/callbacks.h"

int32_t estimatedRunSeconds = 0;

namespace {

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;                // 1,573,040
constexpr double TICKS_PER_HUNDREDTH = 0.1820648193359375;  // 1193182 / 65536 / 100

}  // namespace

const char* formatDuration(int32_t start, int32_t end) {
    // The static buffer is overwritten by the next call, so the text must be used or copied before
    // then.
    static char text[48];
    const int32_t duration =
        static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
    // A duration of 3725 seconds prints as "  1 : 02 : 05".
    std::snprintf(text, sizeof text, "%3ld : %02d : %02d\n", static_cast<long>(duration / 3600),
                  static_cast<int>(duration % 3600 / 60), static_cast<int>(duration % 3600 % 60));
    return text;
}

uint32_t readClockTicks() {
    return engineTimerTicks();
}

int32_t elapsedHundredths(uint32_t start, uint32_t end) {
    // An end count below the start count means the counter restarted at midnight; adding a day's
    // ticks puts the two counts back in order.
    if (end < start) end += TICKS_PER_DAY;
    const uint32_t ticks = end - start;
    // The result is truncated: 182 ticks give 999 hundredths.
    return static_cast<int32_t>(static_cast<double>(ticks) / TICKS_PER_HUNDREDTH);
}

int32_t calendarSeconds32() {
    return static_cast<int32_t>(engineCalendarSeconds());
}
