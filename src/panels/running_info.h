// The 'Running Information' window shown while a run trains or recognises: the activity, the
// counters of the run's loops, a progress bar and the estimated and elapsed times; and the two
// clock helpers the runs measure their estimate with.
#pragma once

#include <cstdint>

#include "gui/windows.h"

// The rows given to openRunningInformation.
using RunRows = uint16_t;
constexpr RunRows ROW_RECOGNITION = 0x01;  // the activity is RECOGNITION (else TRAIN)
constexpr RunRows ROW_CURRENT_TEST = 0x04;
constexpr RunRows ROW_TRAINED_MODULE = 0x08;
constexpr RunRows ROW_EPOCH_COUNT = 0x10;
constexpr RunRows ROW_CURRENT_PATTERN = 0x20;

// The activity kinds of showActivity.
constexpr int ACTIVITY_RECOGNITION = 1;
constexpr int ACTIVITY_TRAIN = 2;

// Where the window's saved screen goes back.
constexpr int RUNNING_INFO_X = 87;
constexpr int RUNNING_INFO_Y = 78;

// The run's estimated total time in seconds; 0 until the first estimate.
extern int32_t estimatedRunSeconds;

// Opens the window over the saved screen and draws its whole layout; null (and nothing drawn)
// when the screen beneath could not be saved.
SavedArea openRunningInformation(RunRows rows);
void showActivity(int kind);
void showCurrentTest(int n);
void showTrainedModule(int n);
void showEpochCount(int n);
void showCurrentPattern(int n);
void showCurrentModule(int n, int total);
void drawTrainedModuleRow(int active);
void drawEpochCountRow(int active);
void drawCurrentPatternRow(int active);
void showEstimatedTime(int32_t start, int32_t end);
void showElapsedTime(int32_t start, int32_t end);
void showPercentComplete(int percent);

// "%3ld : %02d : %02d\n" of end - start seconds, in a buffer the next call overwrites.
const char* formatDuration(int32_t start, int32_t end);
// Timer ticks since midnight (about 18.2 a second).
uint32_t readClockTicks();
// Hundredths of a second between two tick counts, across the midnight wrap of the counter.
int32_t elapsedHundredths(uint32_t start, uint32_t end);
// The calendar time in seconds, as the runs keep it (32 bits).
int32_t calendarSeconds32();
