// The runs the user starts: one training step, the training of the whole net, the recognition
// of one pattern and of a whole pattern file. Each returns 1 when the user cancelled with
// Escape and 0 when it completed.
#pragma once

#include <cstdint>

// On while trainNet or the Explorer's module training runs.
extern bool trainingRunning;
// On while recogniseFile runs.
extern bool recognitionRunning;
// On while the Tester's series runs; the runs then update the Tester's window.
extern bool testerRunning;
// Start of the current run: calendar seconds (base of the elapsed time) and clock ticks (base
// of the estimate).
extern int32_t runStartSeconds;
extern uint32_t runStartTicks;

// Trains the current module with the pattern on the input layer: the forward pass up to it,
// then one learning step.
int trainStep();
// Fresh random weights, then every module in turn with every train pattern, epochs times.
int trainNet();
// Recognises the current pattern of the selected set and stores its identification.
int recognisePattern();
// Recognises every pattern of the selected set and scores the run.
int recogniseFile();

// The estimate of trainNet after the first step of module m (32-bit seconds): `one` is the
// hundredths that step took, `done` the hundredths of the modules before it. In the Tester's
// first test the estimate covers the whole series, with one recognition of every input pattern
// costed as one step.
int32_t trainingEstimate(int32_t one, int32_t done, int m);
