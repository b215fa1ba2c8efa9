// The values of sweep parameters (lists, stepped ranges, plain ranges, bad text), the order of
// a grid's points, the random draws and the seeds of the points.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "batch/sweep_grid.h"

namespace {

// Each case is a parameter name, its value text, the values expected, and whether a refusal is
// expected.
struct SettingCase {
    const char* parameter;
    const char* text;
    std::vector<double> values;  // empty with an error expected
    bool error;
};

TEST(SweepGrid, ValueTextsGiveTheirValuesOrARefusal) {
    const SettingCase cases[] = {
        {"r2", "1.5:3.0:0.5", {1.5, 2.0, 2.5, 3.0}, false},
        {"r2", "2", {2.0}, false},
        {"r2", "1,2.5,4", {1.0, 2.5, 4.0}, false},
        {"r2", "1,2:3:0.5", {1.0, 2.0, 2.5, 3.0}, false},
        {"alpha", "0.1:0.3:0.1", {0.1, 0.2, 0.30000000000000004}, false},  // hi kept despite binary
        {"q1", "0,10:30:10", {0.0, 10.0, 20.0, 30.0}, false},
        {"epochs", "1:5:2", {1.0, 3.0, 5.0}, false},
        {"decision", "0", {0.0}, false},
        {"r1", "2:3", {}, false},  // a plain range: no values, drawn from in random sweeps
        {"r2", "", {}, true},
        {"r2", "abc", {}, true},
        {"r2", "1,,2", {}, true},
        {"r2", "1:", {}, true},
        {"r2", "3:1:1", {}, true},  // falling
        {"r2", "1:2:0", {}, true},  // no step
        {"r2", "1:2:-1", {}, true},
        {"r2", "1:2:3:4", {}, true},
        {"r2", "0", {}, true},  // r must be greater than 0
        {"r2", "nan", {}, true},
        {"r2", "1e999", {}, true},
        {"q2", "-1", {}, true},
        {"epochs", "0", {}, true},
        {"epochs", "1.5", {}, true},
        {"epochs", "10001", {}, true},
        {"decision", "1000", {}, true},
        {"r2", "1e-300", {}, true},  // greater than 0, but 0 as the float the net uses
        {"col1", "1:3:1,5", {1.0, 2.0, 3.0, 5.0}, false},
        {"col2", "0", {}, true},
        {"col2", "51", {}, true},
    };
    for (const SettingCase& c : cases) {
        ValueSetting setting;
        // An empty reason means the text was accepted; the parameter index comes from its name.
        const std::string reason = parseValueSetting(parameterOfName(c.parameter), c.text, setting);
        EXPECT_EQ(!reason.empty(), c.error) << c.parameter << " " << c.text << ": " << reason;
        // A refused text is checked only for its reason; its values are not compared.
        if (c.error) continue;
        ASSERT_EQ(setting.values.size(), c.values.size()) << c.text;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_DOUBLE_EQ(setting.values[i], c.values[i]) << c.text << " value " << i;
    }
    // A zero written "-0" is 0 wherever it is shown.
    ValueSetting zero;
    ASSERT_EQ(parseValueSetting(PARAM_Q1, "-0", zero), "");
    EXPECT_EQ(formatParameter(PARAM_Q1, zero.values.at(0)), "0");
}

TEST(SweepGrid, ParameterNamesRoundTrip) {
    const std::vector<std::string> names = {"r1",     "r2",   "r3",   "r4",   "r5",    "q1",
                                            "q2",     "q3",   "q4",   "q5",   "alpha", "decision",
                                            "epochs", "col1", "col2", "col3", "col4",  "col5"};
    // The list order is the index order, so PARAM_R1 + 1 is r2 and PARAM_Q1 + 1 is q2, as the
    // other tests use.
    ASSERT_EQ(static_cast<int>(names.size()), PARAM_COUNT);
    for (int p = 0; p < PARAM_COUNT; ++p) {
        EXPECT_EQ(parameterName(p), names[static_cast<size_t>(p)]);
        EXPECT_EQ(parameterOfName(names[static_cast<size_t>(p)]), p);
    }
    EXPECT_EQ(parameterOfName("r6"), -1);
    EXPECT_EQ(parameterOfName("tests"), -1);
}

// 3 r2 values times 2 epoch values times 2 repeats make 12 points.
SweepGrid twoParameterGrid() {
    SweepGrid grid;
    ValueSetting r2;
    ValueSetting epochs;
    EXPECT_EQ(parseValueSetting(PARAM_R1 + 1, "1,2,3", r2), "");
    EXPECT_EQ(parseValueSetting(PARAM_EPOCHS, "1,2", epochs), "");
    grid.settings = {r2, epochs};
    grid.repeats = 2;
    grid.seed = 7;
    return grid;
}

TEST(SweepGrid, PointsRunTheLastParameterFastestAndRepeatsInnermost) {
    const SweepGrid grid = twoParameterGrid();
    ASSERT_EQ(grid.pointCount(), 3 * 2 * 2);
    // Index i splits as repeat = i % 2, epochs index (i / 2) % 2 and r2 index i / 4; for example,
    // i = 5 gives r2 2, epochs 1, repeat 1.
    const double expected[][3] = {// r2, epochs, repeat
                                  {1, 1, 0}, {1, 1, 1}, {1, 2, 0}, {1, 2, 1}, {2, 1, 0}, {2, 1, 1},
                                  {2, 2, 0}, {2, 2, 1}, {3, 1, 0}, {3, 1, 1}, {3, 2, 0}, {3, 2, 1}};
    std::set<uint32_t> seeds;
    for (int i = 0; i < 12; ++i) {
        const SweepPoint p = grid.point(i);
        EXPECT_EQ(p.value[PARAM_R1 + 1], expected[i][0]) << i;
        EXPECT_EQ(p.value[PARAM_EPOCHS], expected[i][1]) << i;
        EXPECT_EQ(p.repeat, expected[i][2]) << i;
        // A point's seed depends only on the sweep seed and its index.
        EXPECT_EQ(p.seed, pointSeed(7, static_cast<uint32_t>(i)));
        seeds.insert(p.seed);
    }
    EXPECT_EQ(seeds.size(), 12u);  // every point its own series
}

TEST(SweepGrid, SeedsComeFromSplitmix64OfTheSweepSeedAndTheIndex) {
    // The published first outputs of splitmix64 from state 0.
    EXPECT_EQ(splitmix64(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(splitmix64(0x9E3779B97F4A7C15ull), 0x6E789E6AA1B965F4ull);
    // pointSeed(0, 0) is the low 32 bits of splitmix64(0): 0x7B1DCDAF from 0xE220A8397B1DCDAF.
    EXPECT_EQ(pointSeed(0, 0), 0x7B1DCDAFu);
    // The sweep seed goes in the high 32 bits and the index in the low ones before mixing, and the
    // result is cut to 32 bits.
    EXPECT_EQ(pointSeed(1, 5), static_cast<uint32_t>(splitmix64((uint64_t{1} << 32) | 5)));
}

TEST(SweepGrid, RandomDrawsStayInTheirRangesAndDependOnTheIndexAlone) {
    SweepGrid grid;
    ValueSetting r2;
    ValueSetting q1;
    ValueSetting epochs;
    ASSERT_EQ(parseValueSetting(PARAM_R1 + 1, "1.5:3", r2), "");
    ASSERT_EQ(parseValueSetting(PARAM_Q1, "10,20,30", q1), "");
    ASSERT_EQ(parseValueSetting(PARAM_EPOCHS, "1:3", epochs), "");
    grid.settings = {r2, q1, epochs};
    grid.draws = 200;
    grid.seed = 1994;
    // With draws set, the point count is the number of draws, whatever the sizes of the settings.
    ASSERT_EQ(grid.pointCount(), 200);
    std::set<double> qs;
    std::set<double> es;
    // Going backwards and asking again at the end of each step checks that a point depends on its
    // index and not on what was asked before.
    for (int i = 199; i >= 0; --i) {  // any order gives the same points
        const SweepPoint p = grid.point(i);
        const double r = p.value[PARAM_R1 + 1];
        EXPECT_GE(r, 1.5);
        EXPECT_LE(r, 3.0);
        // Four significant digits, so the CSV's text is the value used.
        EXPECT_EQ(static_cast<float>(std::stod(formatParameter(PARAM_R1 + 1, r))),
                  static_cast<float>(r));
        qs.insert(p.value[PARAM_Q1]);
        es.insert(p.value[PARAM_EPOCHS]);
        EXPECT_EQ(grid.point(i).value[PARAM_R1 + 1], r);
    }
    // The list q1 is drawn only from its own values, and in 200 draws each of the three appears.
    EXPECT_EQ(qs, (std::set<double>{10, 20, 30}));
    // The plain range 1:3 of epochs, a whole-number parameter, yields only 1, 2 and 3, each of
    // them met.
    EXPECT_EQ(es, (std::set<double>{1, 2, 3}));
}

TEST(SweepGrid, ParametersPrintAsTheirFloatOrWholeNumber) {
    // Values print as the float the net uses, so 0.30000000000000004 shows as 0.3, and
    // whole-number parameters print without decimals.
    EXPECT_EQ(formatParameter(PARAM_R1, 2.5), "2.5");
    EXPECT_EQ(formatParameter(PARAM_ALPHA, 0.30000000000000004), "0.3");
    EXPECT_EQ(formatParameter(PARAM_Q1 + 1, 9999), "9999");
    EXPECT_EQ(formatParameter(PARAM_EPOCHS, 3), "3");
}

}  // namespace
