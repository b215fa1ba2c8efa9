// dorv-batch view: the net view of a module drawn without a screen is the window's VIEW, pixel
// for pixel; bad usage exits 2, a picture that cannot be written exits 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_support.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;

const std::string DATA = std::string(DORV_SOURCE_DIR) + "/data";

// dorv-batch `args` in `dir`; its exit status.
int batchStatus(const fs::path& dir, const std::vector<std::string>& args) {
    return runBatch(dir, args).status;
}

// The window's golden: the Explorer started on the t02 samples with seed 7, TRAIN with NET,
// 'Current module' 1, VIEW (which shows input pattern 0 computed through the net).
TEST(ViewProgram, TheViewIsTheWindowsViewPixelForPixel) {
    const fs::path dir = filetest::scratchDir();
    ASSERT_EQ(batchStatus(dir, {"train", "--ndf", DATA + "/t02.ndf", "--train", DATA + "/t02.ptt",
                                "--out", "T.NET", "--seed", "7"}),
              0);
    ASSERT_EQ(
        batchStatus(dir, {"view", "--net", "T.NET", "--module", "1", "--png", "v.png", "--train",
                          DATA + "/t02.ptt", "--input", DATA + "/t02i.ptt", "--pattern", "0"}),
        0);
    std::vector<uint8_t> view, golden;
    int width = 0, height = 0, goldenWidth = 0, goldenHeight = 0;
    ASSERT_TRUE(readRgbPng((dir / "v.png").string(), view, width, height));
    ASSERT_TRUE(readRgbPng(goldenPath("net_view_module_1"), golden, goldenWidth, goldenHeight));
    EXPECT_EQ(width, goldenWidth);
    EXPECT_EQ(height, goldenHeight);
    EXPECT_TRUE(view == golden) << "see " << (dir / "v.png");
}

TEST(ViewProgram, BadUsageExitsTwoAndAnUnwritablePictureOne) {
    const fs::path dir = filetest::scratchDir();
    ASSERT_EQ(batchStatus(dir, {"train", "--ndf", DATA + "/t02.ndf", "--train", DATA + "/t02.ptt",
                                "--out", "T.NET", "--seed", "7"}),
              0);
    const std::vector<std::string> base = {"view", "--net", "T.NET", "--png", "v.png"};
    const std::vector<std::vector<std::string>> usage = {
        {"view", "--net", "T.NET", "--module", "1"},                    // no --png
        {"view", "--net", "T.NET", "--module", "3", "--png", "v.png"},  // two modules
        {"view", "--net", "T.NET", "--module", "1", "--png", "v.png", "--pattern", "0"},
        {"view", "--net", "T.NET", "--module", "1", "--png", "v.png", "--zoom", "11"},
        {"view", "--net", "T.NET", "--module", "1", "--png", "v.png", "--show", "sx"},
        {"view", "--net", "T.NET", "--module", "1", "--png", "v.png", "--train", DATA + "/t02.ptt",
         "--pattern", "3"},  // three train patterns
        {"view", "--net", "T.NET", "--module", "1", "--png", "T.NET"},
    };
    for (const auto& args : usage) {
        EXPECT_EQ(batchStatus(dir, args), 2) << args[args.size() - 2] << " " << args.back();
        EXPECT_FALSE(fs::exists(dir / "v.png"));
    }
    EXPECT_EQ(batchStatus(dir, {"view", "--net", "T.NET", "--module", "2", "--png", "no/v.png"}),
              1);
    EXPECT_EQ(batchStatus(dir, {"view", "--net", "MISSING.NET", "--module", "1", "--png", "v.png"}),
              1);
    // Weights alone, at the smallest cells.
    EXPECT_EQ(batchStatus(dir, {"view", "--net", "T.NET", "--module", "2", "--png", "w.png",
                                "--show", "w", "--zoom", "1"}),
              0);
    EXPECT_TRUE(fs::exists(dir / "w.png"));
}

}  // namespace
