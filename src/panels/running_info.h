// The 'Running Information' window shown while a run trains or recognises: the activity, the
// counters of the run's loops, a progress bar and the estimated and elapsed times. The clock
// helpers the runs measure their estimate with are the engine's (engine/run_clock.h).
#pragma once

#include <cstdint>

#include "engine/run_clock.h"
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

// Opens the window over the saved screen and draws its whole layout; null (and nothing drawn)
// when the screen beneath could not be saved.
SavedArea openRunningInformation(RunRows rows);
// The area a counter of the window is refilled over before it is drawn, the Epoch count's.
constexpr Rect EPOCH_COUNT_AREA{206, 161, 242, 174};
void showActivity(int kind);
void showCurrentTest(int n);
void showTrainedModule(int n);
void showEpochCount(int n);
void showCurrentPattern(int n);
void showCurrentModule(int n, int total);
void drawTrainedModuleRow(int active);
void drawEpochCountRow(int active);
// The pattern total is that of the set 'Net input' selects unless `patterns` gives it.
constexpr int NET_INPUT_PATTERNS = -1;
void drawCurrentPatternRow(int active, int patterns = NET_INPUT_PATTERNS);
void showEstimatedTime(int32_t start, int32_t end);
void showElapsedTime(int32_t start, int32_t end);
void showPercentComplete(int percent);
