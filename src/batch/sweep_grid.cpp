/*
 * Turns each parameter's sweep option text into a value setting and turns a point index into a
 * full set of parameter values. parseValueSetting splits the text into comma items: a single
 * number, lo:hi:step (expanded into values at once) or lo:hi (kept as a plain range that only
 * random draws use). Each value is checked against its parameter's range. SweepGrid::point reads
 * the expanded values as a mixed-radix number in grid mode, or draws each setting from a stream
 * seeded by the sweep seed and cell when draws > 0. Repeats are innermost: index / repeats picks
 * the cell, index % repeats the repeat, and each index gets its own seed through pointSeed.
 */
#include "batch/sweep_grid.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The bounds a value of one parameter must keep: high is always allowed, low only when
// lowIncluded.
struct ParameterRange {
    double low;
    double high;
    bool lowIncluded;
};

// Relies on the order of the PARAM_ constants: r's below PARAM_Q1, then the q's, alpha, decision,
// and S-columns from PARAM_COL1 up, with epochs as the fallback.
ParameterRange rangeOf(int parameter) {
    if (parameter >= PARAM_COL1) return {1.0, MAX_S_COLUMN, true};  // S-columns 1 .. 50
    if (parameter < PARAM_Q1) return {0.0, 1e30, false};            // r > 0
    if (parameter < PARAM_ALPHA) return {0.0, 1e30, true};          // q >= 0
    if (parameter == PARAM_ALPHA) return {0.0, 1e30, true};         // alpha >= 0
    if (parameter == PARAM_DECISION) return {0.0, 999.0, true};     // 0 .. 999
    return {1.0, 10000.0, true};                                    // epochs 1 .. 10000
}

// The message for the bounds rangeOf sets, so the two must change together; q and alpha share one
// text.
std::string rangeText(int parameter) {
    if (parameter >= PARAM_COL1) return "a whole number from 1 to " + std::to_string(MAX_S_COLUMN);
    if (parameter < PARAM_Q1) {
        return "a number greater than 0 (as the net's single-precision float: at least " +
               std::string("1.17549e-38)");
    }
    if (parameter < PARAM_DECISION) return "a number from 0";
    if (parameter == PARAM_DECISION) return "a whole number from 0 to 999";
    return "a whole number from 1 to 10000";
}

bool inRange(int parameter, double value) {
    const ParameterRange range = rangeOf(parameter);
    if (value > range.high) return false;
    // r is used as a float: a value that rounds to 0 (or to a denormal) there is no r > 0.
    if (parameter < PARAM_Q1 && !(static_cast<float>(value) >= FLT_MIN)) return false;
    return range.lowIncluded ? value >= range.low : value > range.low;
}

// A decimal number (whole for integer parameters), nothing else in the text.
bool parseDecimal(const std::string& text, bool whole, double& value) {
    // Leading space is refused because strtod would skip it. Whole numbers allow digits only, with
    // no sign. Decimals allow only digits, '.', signs and e/E, so words and hex forms never reach
    // strtod.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && (whole || (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E'))) {
            return false;
        }
    }
    // errno is reset so an overflow such as "1e999" is seen. The end check refuses text strtod
    // stops inside, such as "1.2.3" or "1e".
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Empty parts are kept: "1,,2" gives "1", "", "2", and parseDecimal then refuses the empty one.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The values of a stepped range: lo, lo + step, ... while not beyond hi (a millionth of a step
// of slack for decimal steps that binary floating point cannot hold exactly).
void expandRange(const ValueItem& item, bool whole, std::vector<double>& values) {
    for (int64_t k = 0;; ++k) {
        // Each value is low + k*step rather than a running sum, so rounding does not build up. For
        // 0:1:0.1, k = 10 gives 1.0, within the slack.
        double v = item.low + static_cast<double>(k) * item.step;
        if (v > item.high + item.step * 1e-6) return;
        if (whole) v = std::round(v);
        values.push_back(v);
        // Stops once past the limit, so a huge range cannot fill memory; the caller then sees the
        // oversize count and reports it.
        if (static_cast<int64_t>(values.size()) > MAX_SWEEP_POINTS) return;
    }
}

// The random stream of one draw: splitmix64 outputs from a state of its own.
struct DrawStream {
    uint64_t state;
    // The top 53 bits of the output times 2^-53 give evenly spaced doubles in [0, 1). The state
    // then steps by the same constant splitmix64 adds.
    double next() {
        const uint64_t z = splitmix64(state);
        state += 0x9E3779B97F4A7C15ull;
        return static_cast<double>(z >> 11) * 0x1.0p-53;  // [0, 1)
    }
};

// Four significant digits: drawn values print and read back as they were used.
double roundDrawn(double value) {
    char text[32];
    // For example 0.123456 prints as "0.1235" and reads back as 0.1235.
    std::snprintf(text, sizeof text, "%.4g", value);
    return std::strtod(text, nullptr);
}

double drawValue(const ValueSetting& setting, bool whole, DrawStream& stream) {
    // Both numbers are taken for every setting, whatever the item, so the stream stays aligned and
    // a cell's values depend only on seed, cell and the order of the settings.
    const double pickItem = stream.next();
    const double pickValue = stream.next();
    const ValueItem& item = setting.items[std::min(
        setting.items.size() - 1,
        static_cast<size_t>(pickItem * static_cast<double>(setting.items.size())))];
    if (item.plainRange) {
        if (whole) {
            // For 1:5, count is 5; pickValue 0.7 gives floor(3.5) = 3, so the value is 4.
            const double count = item.high - item.low + 1;
            return item.low + std::min(count - 1, std::floor(pickValue * count));
        }
        // Uniform over [low, high), then cut to four significant digits.
        return roundDrawn(item.low + pickValue * (item.high - item.low));
    }
    if (item.step == 0) return item.low;
    // Value k of the range, as expandRange gives it, without expanding the range for each draw.
    const int64_t k =
        std::min(item.count - 1, static_cast<int64_t>(pickValue * static_cast<double>(item.count)));
    const double v = item.low + static_cast<double>(k) * item.step;
    return whole ? std::round(v) : v;
}

}  // namespace

// Gives r1.., q1.., alpha, decision, epochs, col1..; empty for an unknown number, which
// parameterOfName never matches.
std::string parameterName(int parameter) {
    if (parameter >= PARAM_R1 && parameter < PARAM_Q1) return "r" + std::to_string(parameter + 1);
    if (parameter >= PARAM_Q1 && parameter < PARAM_ALPHA) {
        return "q" + std::to_string(parameter - PARAM_Q1 + 1);
    }
    if (parameter == PARAM_ALPHA) return "alpha";
    if (parameter == PARAM_DECISION) return "decision";
    if (parameter == PARAM_EPOCHS) return "epochs";
    if (parameter >= PARAM_COL1 && parameter < PARAM_COUNT) {
        return "col" + std::to_string(parameter - PARAM_COL1 + 1);
    }
    return "";
}

// Linear search over every name; -1 when none matches.
int parameterOfName(const std::string& name) {
    for (int p = 0; p < PARAM_COUNT; ++p) {
        if (parameterName(p) == name) return p;
    }
    return -1;
}

// These accept whole-number text only, and their stepped and drawn values are rounded.
bool integerParameter(int parameter) {
    return parameter == PARAM_DECISION || parameter == PARAM_EPOCHS || parameter >= PARAM_COL1;
}

// The 1-based module of an r, q or S-column parameter; 0 for alpha, decision and epochs.
int moduleOfParameter(int parameter) {
    if (parameter >= PARAM_R1 && parameter < PARAM_Q1) return parameter - PARAM_R1 + 1;
    if (parameter >= PARAM_Q1 && parameter < PARAM_ALPHA) return parameter - PARAM_Q1 + 1;
    if (parameter >= PARAM_COL1 && parameter < PARAM_COUNT) return parameter - PARAM_COL1 + 1;
    return 0;
}

// Returns "" on success, otherwise a message naming the option and its text; the setting is reset
// first, so a failure can leave it partly filled.
std::string parseValueSetting(int parameter, const std::string& text, ValueSetting& setting) {
    const std::string option = "--" + parameterName(parameter);
    const bool whole = integerParameter(parameter);
    setting = ValueSetting{};
    setting.parameter = parameter;
    const std::string bad = option + " '" + text + "': ";
    for (const std::string& itemText : split(text, ',')) {
        const std::vector<std::string> parts = split(itemText, ':');
        if (parts.size() > 3) return bad + "an item is a number, lo:hi:step or lo:hi";
        double numbers[3] = {0, 0, 0};
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!parseDecimal(parts[i], whole, numbers[i])) {
                return bad + "'" + parts[i] + "' is not " +
                       (whole ? "a whole number" : "a decimal number");
            }
            numbers[i] += 0.0;  // -0 is 0: no value prints as "-0"
        }
        ValueItem item;
        item.low = numbers[0];
        item.high = parts.size() > 1 ? numbers[1] : numbers[0];
        item.step = parts.size() > 2 ? numbers[2] : 0;
        // Exactly two parts make a plain range; it adds no grid values.
        item.plainRange = parts.size() == 2;
        if (!inRange(parameter, item.low) || !inRange(parameter, item.high)) {
            return bad + "values must be " + rangeText(parameter);
        }
        if (item.high < item.low) return bad + "a range must not fall (lo:hi with hi >= lo)";
        // Refuses a zero or negative step on lo:hi:step; a single number keeps step 0.
        if (parts.size() == 3 && !(item.step > 0)) return bad + "the step must be greater than 0";
        if (item.plainRange) {
            setting.items.push_back(item);
            continue;
        }
        if (item.step == 0) {
            setting.values.push_back(item.low);
        } else {
            const size_t before = setting.values.size();
            expandRange(item, whole, setting.values);
            // count lets drawValue pick value k later without expanding the range again.
            item.count = static_cast<int64_t>(setting.values.size() - before);
        }
        setting.items.push_back(item);
        // Checked after each item, so the limit holds for the total over all items.
        if (static_cast<int64_t>(setting.values.size()) > MAX_SWEEP_POINTS) {
            return bad + "more than " + std::to_string(MAX_SWEEP_POINTS) + " values";
        }
    }
    return "";
}

// Grid mode multiplies the value counts, e.g. 3 alphas x 4 epochs with 2 repeats gives 24. The
// product is capped at MAX_SWEEP_POINTS + 1 so a caller sees the excess without overflow.
int64_t SweepGrid::pointCount() const {
    int64_t cells = draws;
    if (draws == 0) {
        cells = 1;
        for (const ValueSetting& setting : settings) {
            cells *= static_cast<int64_t>(setting.values.size());
            if (cells > MAX_SWEEP_POINTS) return MAX_SWEEP_POINTS + 1;
        }
    }
    return cells * repeats;
}

SweepPoint SweepGrid::point(int index) const {
    SweepPoint p;
    p.index = index;
    p.repeat = index % repeats;
    p.seed = pointSeed(seed, static_cast<uint32_t>(index));
    int64_t cell = index / repeats;
    if (draws > 0) {
        // Sweep seed in the high 32 bits and cell in the low; the XOR keeps this input apart from
        // the one pointSeed gives splitmix64 for the same numbers.
        DrawStream stream{(uint64_t{seed} << 32 | static_cast<uint64_t>(cell)) ^
                          0xA5A5A5A5A5A5A5A5ull};
        for (const ValueSetting& setting : settings) {
            p.value[setting.parameter] =
                drawValue(setting, integerParameter(setting.parameter), stream);
        }
        return p;
    }
    // Mixed radix, the last parameter fastest.
    for (size_t i = settings.size(); i-- > 0;) {
        const int64_t n = static_cast<int64_t>(settings[i].values.size());
        p.value[settings[i].parameter] = settings[i].values[static_cast<size_t>(cell % n)];
        cell /= n;
    }
    return p;
}

uint64_t splitmix64(uint64_t x) {
    uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t pointSeed(uint32_t sweepSeed, uint32_t index) {
    // The low 32 bits of the mix of sweep seed and index.
    return static_cast<uint32_t>(splitmix64(uint64_t{sweepSeed} << 32 | index));
}

std::string formatParameter(int parameter, double value) {
    char text[48];
    // Integers print rounded. Decimals print as the float the net holds, to six significant
    // digits, so 0.1 prints "0.1".
    if (integerParameter(parameter)) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::llround(value)));
    } else {
        std::snprintf(text, sizeof text, "%.6g", static_cast<double>(static_cast<float>(value)));
    }
    return text;
}
