// The figures of a sweep, pixel for pixel: the line of one parameter with its spread, and the
// heat map of two.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/plot.h"
#include "engine/callbacks.h"
#include "support/golden.h"

namespace {

// Sets only the two given parameter slots and the two figures; every other slot of the returned
// row keeps what a default `PlotRow` holds.
PlotRow row(int p1, double v1, int p2, double v2, float average, double sd) {
    PlotRow r;
    r.value[p1] = v1;
    r.value[p2] = v2;
    r.averageCorrect = average;
    r.sdCorrect = sd;
    return r;
}

// Figures go under the build tree, so each test creates this folder before drawing into it.
const std::string SCRATCH = std::string(DORV_BINARY_DIR) + "/test-scratch/Plot";

TEST(SweepPlot, OneParameterIsALineWithItsSpread) {
    std::filesystem::create_directories(SCRATCH);
    // r2 = 1 has two repeats: their mean, and the spread of both series' tests together.
    const std::vector<PlotRow> rows = {
        row(PARAM_R1 + 1, 0.5, PARAM_ALPHA, 0, 70.0f, 8.0),
        row(PARAM_R1 + 1, 1.0, PARAM_ALPHA, 0, 80.0f, 4.0),
        row(PARAM_R1 + 1, 1.0, PARAM_ALPHA, 0, 90.0f, 4.0),
        row(PARAM_R1 + 1, 1.5, PARAM_ALPHA, 0, 88.0f, 2.0),
        row(PARAM_R1 + 1, 2.0, PARAM_ALPHA, 0, 86.5f, 0.0),
    };
    const std::string png = SCRATCH + "/line.png";
    // Passing one parameter index selects the line figure; the file must exist afterwards, and the
    // image is compared with the stored golden `sweep_plot_line`.
    ASSERT_TRUE(drawSweepPlot(png, {PARAM_R1 + 1}, rows));
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(screenMatchesGolden("sweep_plot_line"));
}

TEST(SweepPlot, TwoParametersAreAHeatMap) {
    std::filesystem::create_directories(SCRATCH);
    std::vector<PlotRow> rows;
    // Row i is r2 = 1.5 + i and column j is epochs = 1 + j, which gives a 3 x 2 map; for example,
    // figures[2][0] = 100 sits at r2 3.5 and one epoch.
    const float figures[3][2] = {{40.0f, 60.0f}, {75.0f, 90.0f}, {100.0f, 55.0f}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j)
            rows.push_back(row(PARAM_R1 + 1, 1.5 + i, PARAM_EPOCHS, 1 + j, figures[i][j], 1.0));
    }
    ASSERT_TRUE(drawSweepPlot(SCRATCH + "/map.png", {PARAM_R1 + 1, PARAM_EPOCHS}, rows));
    EXPECT_TRUE(screenMatchesGolden("sweep_plot_heat_map"));
}

// The replacement reporter is a captureless lambda, so it can only record the message in a
// variable outside it, like this one.
std::string reported;

TEST(SweepPlot, AFigureThatCannotBeWrittenFailsWithTheFileMessage) {
    const std::vector<PlotRow> rows = {row(PARAM_R1, 1, PARAM_ALPHA, 0, 50.0f, 1.0),
                                       row(PARAM_R1, 2, PARAM_ALPHA, 0, 60.0f, 1.0)};
    // The previous reporter is put back before the message is checked, so later tests report
    // through it again.
    const auto windowReport = engineCallbacks.reportError;
    engineCallbacks.reportError = [](const std::string& message) { reported = message; };
    // The folder does not exist, so opening the file fails and the call must return false.
    const std::string png = SCRATCH + "/no/such/folder/f.png";
    EXPECT_FALSE(drawSweepPlot(png, {PARAM_R1}, rows));
    engineCallbacks.reportError = windowReport;
    EXPECT_EQ(reported, "I can't open " + png + " file.");
}

}  // namespace
