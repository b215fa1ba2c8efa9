// Test support for the engine: building a net of a given structure, filling its cells and
// weights, and comparing floats bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/net.h"
#include "engine/recognition.h"
#include "engine/work_state.h"
#include "files/patterns.h"

// One layer of a structure: planes, side, mask.
struct LayerSpec {
    int planes;
    int side;
    int mask;
};

// Replaces the net by one of the given layers (U0 first, then S and C of each module); every
// S-column is `column`. Leaves r, q and alpha at the given values.
inline void buildNet(const std::vector<LayerSpec>& layers, int column = 2) {
    freeNet(captureNetShape());
    resetNetDefinition();
    netDefinition.numModules = static_cast<int16_t>((layers.size() - 1) / 2);
    for (size_t layer = 0; layer < layers.size(); ++layer) {
        netDefinition.planeNumber[layer] = static_cast<int16_t>(layers[layer].planes);
        netDefinition.planeSize[layer] = static_cast<int16_t>(layers[layer].side);
        netDefinition.planeSizeSquared[layer] =
            static_cast<int16_t>(layers[layer].side * layers[layer].side);
        netDefinition.maskSize[layer] = static_cast<int16_t>(layers[layer].mask);
        netDefinition.maskSizeSquared[layer] =
            static_cast<int16_t>(layers[layer].mask * layers[layer].mask);
        netDefinition.sColumn[layer] = static_cast<int16_t>(column);
    }
    netDefinition.alpha = 0.01f;
    netDefinition.decision = 2;
    ASSERT_EQ(allocateNet(), 0);
}

// The engine's start values as start-up sets them, without any screen.
inline void resetEngineState() {
    resetExplorerState();
    resetTesterState();
    clearIdentifications();
    resetRecognitionStats();
}

inline void fillRandom(std::vector<float>& values, std::mt19937& random, float high,
                       double zeroShare = 0.0) {
    std::uniform_real_distribution<float> value(0.0f, high);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (float& v : values)
        v = share(random) < zeroShare ? 0.0f : value(random);
}

inline std::string hexFloat(float value) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

// Success when both arrays hold the same bits; otherwise names the first differing index.
inline testing::AssertionResult sameBits(const float* expected, const float* actual, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0) {
            return testing::AssertionFailure()
                   << "first difference at index " << i << ": expected " << hexFloat(expected[i])
                   << ", got " << hexFloat(actual[i]);
        }
    }
    return testing::AssertionSuccess();
}

// A pattern of side `side` whose set cells are given as "x,y" pairs.
inline Pattern makePattern(int side, const std::vector<std::pair<int, int>>& cells) {
    Pattern pattern;
    pattern.width = static_cast<int16_t>(side);
    pattern.height = static_cast<int16_t>(side);
    pattern.bits.assign(static_cast<size_t>(patternBytes(side, side)), 0);
    for (auto [x, y] : cells) {
        const int bit = y * side + x;
        pattern.bits[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(0x80u >> (bit % 8));
    }
    return pattern;
}

inline void setPatterns(PatternSet& set, const std::vector<Pattern>& patterns,
                        const std::string& name) {
    set.count = static_cast<int16_t>(patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i)
        set.patterns[i] = patterns[i];
    set.fileName = name;
}
