// Net files: the written form, a round trip of a net with its weights, loads that replace the
// structure, and refusals that leave definition, net, weights and shape as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "file_support.h"
#include "files/net_file.h"

using namespace filetest;

namespace {

std::string savedNet(const std::string& name) {
    std::filesystem::path path = scratchDir() / name;
    EXPECT_EQ(writeNet(path.string()), 0);
    return readBytes(path);
}

// Gives every weight a value that needs all six decimals and some that round to 0.000000.
void setDistinctWeights() {
    int n = 0;
    for (int m = 1; m <= netDefinition.numModules; ++m) {
        for (float& w : net.modules[m].inhibitory)
            w = 0.123456789f * static_cast<float>(++n);
        for (float& w : net.modules[m].excitatory) {
            w = (++n % 7 == 0) ? 4e-7f : static_cast<float>(n) / 3.0f;
        }
    }
}

// Reads `text` as a net file with the caller's shape; the result and the message.
struct ReadOutcome {
    int result;
    std::string message;
};
ReadOutcome readNetText(const std::string& text, NetShape& shape) {
    std::filesystem::path path = scratchDir() / "T.NET";
    writeBytes(path, text);
    ::testing::internal::CaptureStderr();
    int result = readNet(path.string(), shape);
    std::string message = ::testing::internal::GetCapturedStderr();
    size_t at = message.find(path.string());
    if (at != std::string::npos) message.replace(at, path.string().size(), "T.NET");
    return {result, message};
}

}  // namespace

TEST(NetFile, DefaultNetHasTenHeaderLinesAnd225WeightLines) {
    resetProgramState();
    netDefinition.sColumn[0] = 1;  // U0 and C-layer entries are written as stored
    std::vector<std::string> lines = crlfLines(savedNet("D.NET"));
    ASSERT_EQ(lines.size(), 10u + 225u + 1u);
    EXPECT_EQ(lines.back(), "");  // the last weight line ends with CR+LF
    const std::vector<std::string> header(lines.begin(), lines.begin() + 10);
    EXPECT_EQ(header, (std::vector<std::string>{" 2", " 1  8  1  1", " 6  6  3  2", " 6  4  3  0",
                                                " 3  2  3  2", " 3  1  2  0", "0.010000", "2",
                                                "6.000000 2.000000 ", "99.000000 9999.000000 "}));
    // Module 1's first S-plane: inhibitory weight 0, then one 3 x 3 mask of random weights.
    EXPECT_EQ(lines[10], "0.000000");
    EXPECT_EQ(lines[11].size(), 8u);
    // Module 2 starts after 6 x (1 + 9) lines with S-plane 0's inhibitory weight.
    EXPECT_EQ(lines[70], "0.000000");
    EXPECT_NE(lines[71], "0.000000");
}

TEST(NetFile, RoundTripRestoresStructureParametersAndWeights) {
    resetProgramState();
    // Layers beyond the last keep whatever they held; give them the third module loaded over.
    for (int layer : {5, 6}) {
        netDefinition.planeNumber[layer] = 2;
        netDefinition.planeSize[layer] = netDefinition.planeSizeSquared[layer] = 1;
        netDefinition.maskSize[layer] = netDefinition.maskSizeSquared[layer] = 1;
    }
    netDefinition.sColumn[1] = 3;
    netDefinition.alpha = 0.5f;
    netDefinition.r[2] = 1.75f;
    setDistinctWeights();
    const std::string saved = savedNet("R.NET");
    NetSnapshot expected = snapshotNet();
    for (float& w : expected.weights)
        w = std::strtof(std::to_string(w).c_str(), nullptr);

    // Load it over a different net: three modules, other S-column and parameters.
    netDefinition.numModules = 3;
    netDefinition.sColumn[1] = 5;
    netDefinition.alpha = 0.25f;
    ASSERT_EQ(allocateNet(), 0);
    initialiseNet();
    NetShape shape = captureNetShape();

    ReadOutcome outcome = readNetText(saved, shape);
    ASSERT_EQ(outcome.result, 0) << outcome.message;
    EXPECT_TRUE(snapshotNet() == expected);
    EXPECT_EQ(shape.numModules, 2);
    EXPECT_EQ(netMemoryBytes(), 2672);
    expectNetMatchesDefinition();
    EXPECT_EQ(savedNet("R2.NET"), saved);
}

TEST(NetFile, LoadReplacesTheStructureAndReadsLineFeedFiles) {
    resetProgramState();
    NetShape shape = captureNetShape();
    // Three modules, two planes each, 2 x 2 masks; LF line ends, everything on few lines.
    std::string text =
        "3\n1 4 1 0\n2 3 2 2\n2 2 2 0\n2 2 2 2\n2 1 2 0\n2 1 2 2\n2 1 1 0\n"
        "0.25\n1\n1.5 2.5 3.5\n10 20 30\n";
    const int weights = 2 * (1 + 1 * 4) + 2 * (1 + 2 * 4) + 2 * (1 + 2 * 4);
    for (int i = 0; i < weights; ++i)
        text += std::to_string(i) + ".5\n";
    ReadOutcome outcome = readNetText(text, shape);
    ASSERT_EQ(outcome.result, 0) << outcome.message;
    EXPECT_EQ(netDefinition.numModules, 3);
    EXPECT_EQ(shape.numModules, 3);
    EXPECT_EQ(netDefinition.sColumn[5], 2);
    EXPECT_FLOAT_EQ(netDefinition.r[3], 3.5f);
    expectNetMatchesDefinition();
    EXPECT_EQ(inhibitoryWeight(1, 1), 5.5f);
    EXPECT_EQ(excitatoryMask(2, 0, 1)[3], 18.5f);
    EXPECT_EQ(excitatoryMask(3, 1, 1)[3], 45.5f);
}

TEST(NetFile, RefusedFilesChangeNothing) {
    resetProgramState();
    setDistinctWeights();
    const std::string good = savedNet("G.NET");
    const size_t firstWeight = good.find("0.123457");
    ASSERT_NE(firstWeight, std::string::npos);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut in the structure lines", good.substr(0, 20)},
        {"cut before alpha", good.substr(0, good.find("0.010000"))},
        {"cut before the first weight", good.substr(0, firstWeight)},
        {"cut inside the weights", good.substr(0, good.size() / 2)},
        {"last weight missing", good.substr(0, good.rfind('\n', good.size() - 3) + 1)},
        {"malformed weight", replaced("0.123457", "0.12x457")},
        {"weight out of range", replaced("0.123457", "1e40")},
        {"S-column 0", replaced(" 6  6  3  2", " 6  6  3  0")},
        {"S-column 51", replaced(" 6  6  3  2", " 6  6  3 51")},
        {"200 planes and 50 x 50 masks",
         replaced(" 6  6  3  2\r\n 6  4  3", "200 64 50  2\r\n200 64 50")},
        {"S and C planes differ", replaced(" 3  1  2", " 4  1  2")},
        {"seven modules", replaced(" 2\r\n", " 7\r\n")},
    };
    for (const auto& c : cases) {
        NetShape shape = captureNetShape();
        const NetShape shapeBefore = shape;
        const NetSnapshot before = snapshotNet();
        ReadOutcome outcome = readNetText(c.text, shape);
        EXPECT_EQ(outcome.result, 1) << c.what;
        EXPECT_EQ(outcome.message, "T.NET file reading error.\n") << c.what;
        EXPECT_TRUE(snapshotNet() == before) << c.what;
        EXPECT_EQ(std::memcmp(&shape, &shapeBefore, sizeof shape), 0) << c.what;
        expectNetMatchesDefinition();
    }
}

TEST(NetFile, FailedSaveKeepsThePreviousFile) {
    resetProgramState();
    std::filesystem::path dir = scratchDir();
    writeBytes(dir / "OLD.NET", "previous contents");
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool writable = access(dir.c_str(), W_OK) == 0;  // root can write anyway
    ::testing::internal::CaptureStderr();
    int result = writeNet((dir / "OLD.NET").string());
    std::string message = ::testing::internal::GetCapturedStderr();
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    if (!writable) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(message, "I can't open " + (dir / "OLD.NET").string() + " file.\n");
        EXPECT_EQ(readBytes(dir / "OLD.NET"), "previous contents");
    } else {
        EXPECT_EQ(result, 0);
    }
    // A successful save replaces the file and keeps its permissions.
    std::filesystem::permissions(dir / "OLD.NET", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_write |
                                                      std::filesystem::perms::group_read);
    ASSERT_EQ(writeNet((dir / "OLD.NET").string()), 0);
    EXPECT_EQ(crlfLines(readBytes(dir / "OLD.NET")).size(), 236u);
    EXPECT_EQ(std::filesystem::status(dir / "OLD.NET").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}
