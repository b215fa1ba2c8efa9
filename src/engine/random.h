// The classic 15-bit linear congruential generator and the random weights drawn from it.
#pragma once

#include <cstdint>

// State, advanced as state = state * 22695477 + 1 (mod 2^32).
extern uint32_t randomState;

void seedRandom(uint32_t seed);  // sets the state
int nextRandom();                // bits 16 .. 30 of the new state: 0 .. 32767
float randomUnit();              // nextRandom() / 32768, in [0, 1)

// New random excitatory weights (S-plane, input plane, mask element order) and zero inhibitory
// weights for module m.
void randomiseModuleWeights(int m);
// Zeroes every cell and gives every module new random weights, module by module.
void initialiseNet();
