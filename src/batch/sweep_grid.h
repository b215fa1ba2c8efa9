// The points of a sweep: the parameters it varies (per-module r and q, alpha, the decision
// parameter, the epochs), the values each takes (lists and ranges, or ranges to draw from), the
// enumeration of the grid or the random draws, and the seed of every point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net.h"

// The parameters a sweep can vary, in the order of the CSV's columns and of the grid (the last
// given parameter varies fastest).
enum SweepParameter : int {
    PARAM_R1 = 0,                       // r of module 1 .. 5: PARAM_R1 + m - 1
    PARAM_Q1 = PARAM_R1 + MAX_MODULES,  // q of module 1 .. 5
    PARAM_ALPHA = PARAM_Q1 + MAX_MODULES,
    PARAM_DECISION,
    PARAM_EPOCHS,
    PARAM_COL1,  // the S-column size of module 1 .. 5: PARAM_COL1 + m - 1
    PARAM_COUNT = PARAM_COL1 + MAX_MODULES
};

// The option name of a parameter without "--": "r1" .. "r5", "q1" .. "q5", "alpha", "decision",
// "epochs", "col1" .. "col5"; the parameter of an option name, or -1.
std::string parameterName(int parameter);
int parameterOfName(const std::string& name);
bool integerParameter(int parameter);

// One item of a value list: a single value, a stepped range lo:hi:step (lo, lo + step, ... up to
// hi), or a plain range lo:hi (drawn from in random sweeps only).
struct ValueItem {
    double low = 0;
    double high = 0;
    double step = 0;  // 0: a single value (low) or, with high > low, a plain range
    bool plainRange = false;
    int64_t count = 1;  // a stepped range: its number of values (counted once, when parsed)
};

struct ValueSetting {
    int parameter = -1;
    std::vector<ValueItem> items;
    std::vector<double> values;  // every value of the items in order (plain ranges: none)
};

// Parses the value text of a parameter option: comma-separated items, each a number, lo:hi:step
// or lo:hi. Numbers are decimal (integers for the decision and the epochs) within the
// parameter's range: r > 0 (and not 0 as the single-precision float the net holds), q >= 0,
// alpha >= 0, decision 0 .. 999, epochs 1 .. 10000, S-columns 1 .. 50. A zero is +0. An empty
// reason when the text is sound.
std::string parseValueSetting(int parameter, const std::string& text, ValueSetting& setting);

struct SweepPoint {
    int index = 0;
    int repeat = 0;               // 0 .. repeats - 1
    double value[PARAM_COUNT]{};  // meaningful for the given parameters
    uint32_t seed = 0;            // the engine's seed of the point's series
};

struct SweepGrid {
    std::vector<ValueSetting> settings;  // the given parameters, in parameter order
    int draws = 0;                       // random sweep: the number of draws; 0: the full grid
    int repeats = 1;                     // points per grid cell or draw, each with its own seed
    uint32_t seed = 1;                   // the sweep seed

    // Grid or draws, times repeats. 0 when there is no point; at most MAX_SWEEP_POINTS.
    int64_t pointCount() const;
    SweepPoint point(int index) const;
};

constexpr int64_t MAX_SWEEP_POINTS = 1000000;

// splitmix64, the mixing function of the seeds: one step from state x (the state advanced by
// 0x9E3779B97F4A7C15, then mixed).
uint64_t splitmix64(uint64_t x);
// The engine seed of point `index` of a sweep seeded `sweepSeed`: the low 32 bits of
// splitmix64(sweepSeed * 2^32 + index).
uint32_t pointSeed(uint32_t sweepSeed, uint32_t index);

// The parameter text as the CSV and the summary write it: "%.6g" of the value as a float for r,
// q and alpha, "%d" for the decision and the epochs.
std::string formatParameter(int parameter, double value);

// The module (1 .. 5) of a per-module parameter (r, q, S-column); 0 for the others.
int moduleOfParameter(int parameter);
