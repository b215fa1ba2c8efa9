// The clock of the runs: the calendar seconds that measure a run or a series, the timer ticks
// its estimate is taken with, the estimate itself and the text of a duration.
#pragma once

#include <cstdint>

// The run's estimated total time in seconds; 0 until the first estimate.
extern int32_t estimatedRunSeconds;

// "%3ld : %02d : %02d\n" of end - start seconds, in a buffer the next call overwrites.
const char* formatDuration(int32_t start, int32_t end);
// Timer ticks since midnight (about 18.2 a second).
uint32_t readClockTicks();
// Hundredths of a second between two tick counts, across the midnight wrap of the counter.
int32_t elapsedHundredths(uint32_t start, uint32_t end);
// The calendar time in seconds, as the runs keep it (32 bits).
int32_t calendarSeconds32();
