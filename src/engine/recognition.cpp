// Identification of the current pattern from the output layer, the search over r, and scoring.
#include "engine/recognition.h"

#include <algorithm>

#include "engine/compute.h"
#include "engine/net.h"
#include "engine/work_state.h"
#include "files/patterns.h"

Identification identifications[IDENTIFICATION_COUNT];
RecognitionStats recognitionStats{};
int (*decideRecompute)(int m) = computeModule;

namespace {

void storeIdentification(const ActiveOutputs& outputs) {
    const int index = explorerState.currentPattern;
    if (index < 0 || index >= IDENTIFICATION_COUNT) return;
    Identification answer = NONE;
    if (outputs.count == 1) answer = static_cast<Identification>(outputs.last);
    if (outputs.count > 1) answer = SEVERAL;
    identifications[index] = answer;
}

}  // namespace

void clearIdentifications() {
    std::fill(std::begin(identifications), std::end(identifications), NONE);
}

void resetRecognitionStats() {
    recognitionStats = RecognitionStats{};
}

ActiveOutputs countActiveOutputs() {
    const int m = explorerState.currentModule;
    ActiveOutputs outputs{0, 0};
    if (m < 1 || m > MAX_MODULES) return outputs;
    for (int p = 0; p < net.modules[m].planes; ++p) {
        if (cPlane(m, p)[0] > 0.0f) {
            ++outputs.count;
            outputs.last = p;
        }
    }
    return outputs;
}

int decide(float& rUsed) {
    const int m = std::clamp<int>(explorerState.currentModule, 1, MAX_MODULES);
    float& r = netDefinition.r[m];
    const float r0 = r;
    const int allowed = netDefinition.decision;
    float upper = r0;
    float lower = r0;
    ActiveOutputs outputs = countActiveOutputs();
    // Too many outputs: a larger r makes the S-cells more selective.
    if (outputs.count > 1) {
        for (int step = 0; step < allowed && outputs.count > 1; ++step) {
            upper = upper * 2.0f;
            r = upper;
            if (decideRecompute(m) != 0) {
                r = r0;
                return 0;
            }
            outputs = countActiveOutputs();
        }
    } else {
        lower = 0.0f;
    }
    // No output: halve the interval between the bounds.
    if (outputs.count == 0) {
        for (int step = 0; step < allowed && outputs.count != 1; ++step) {
            r = (upper + lower) / 2.0f;
            if (decideRecompute(m) != 0) {
                r = r0;
                return 0;
            }
            outputs = countActiveOutputs();
            if (outputs.count == 0) {
                upper = r;
            } else {
                lower = r;
            }
        }
    }
    rUsed = r;
    r = r0;
    storeIdentification(outputs);
    return 1;
}

void scoreRecognition(int n) {
    RecognitionStats& stats = recognitionStats;
    stats.correctCount = 0;
    stats.incorrectCount = 0;
    stats.lastCorrect = 0.0f;
    stats.lastIncorrect = 0.0f;
    const int categories = trainSet.count;
    if (categories <= 0 || n <= 0 || n % categories != 0) return;
    const int perCategory = n / categories;
    for (int i = 0; i < n && i < IDENTIFICATION_COUNT; ++i) {
        const Identification answer = identifications[i];
        if (answer == i / perCategory) {
            ++stats.correctCount;
            ++stats.correctTally[i];
        } else if (answer != NONE && answer != SEVERAL) {
            ++stats.incorrectCount;
        }
    }
    stats.lastCorrect = static_cast<float>(stats.correctCount) * 100.0f / static_cast<float>(n);
    stats.lastIncorrect = static_cast<float>(stats.incorrectCount) * 100.0f / static_cast<float>(n);
}
