// Start values and the start-up seed.
#include "engine/start_values.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/callbacks.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "engine/runs.h"
#include "engine/work_state.h"
#include "files/logbook.h"
#include "files/patterns.h"

namespace {

// Only text that starts with a digit is accepted, so a leading sign or blank that strtoull would
// otherwise take is refused. The whole string must be consumed and fit in 32 bits, so "42x" and
// "4294967296" both fail; on failure `seed` is left untouched.
bool parseSeed(const char* text, uint32_t& seed) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

// The run flags are all switched off here, so a new start never begins inside a training,
// recognition or Tester run.
void setEngineStartValues() {
    resetExplorerState();
    resetTesterState();
    netDefinition.alpha = 0.01f;
    netDefinition.decision = 2;
    listingPauseOn = true;
    structurePrintout = TextStream{stdout, false, false};
    resetRecognitionStats();
    trainingRunning = false;
    recognitionRunning = false;
    testerRunning = false;
    trainSet.count = 0;
    inputSet.count = 0;
    clearIdentifications();
    resetNetDefinition();
}

uint32_t startupSeed(bool* fromEnvironment) {
    uint32_t seed = 0;
    bool fromEnv = parseSeed(std::getenv("DORV_SEED"), seed);
    // Without a usable DORV_SEED only the low 16 bits of the clock are kept; for example
    // 0x12345678 seconds gives the seed 0x5678.
    if (!fromEnv) seed = static_cast<uint32_t>(engineCalendarSeconds()) & 0xFFFFu;
    if (fromEnvironment) *fromEnvironment = fromEnv;
    return seed;
}
