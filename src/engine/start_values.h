// The start values of the engine's state and the seed of the random generator, as every start
// of the program (the window and dorv-batch) sets them.
#pragma once

#include <cstdint>

// The work modes, the definition's reset values with alpha 0.01 and decision 2, the listing
// pause, the statistics, the run flags, empty pattern sets and no identifications.
void setEngineStartValues();

// The seed of the random generator: DORV_SEED when set to a decimal 32-bit number, else the low
// 16 bits of the calendar time. False in `fromEnvironment` when the clock was used.
uint32_t startupSeed(bool* fromEnvironment = nullptr);
