// The nearest-neighbour baseline of `evaluate --nearest` as a user runs it, on six 8 x 8 input
// patterns whose distances to four labelled train patterns are counted by hand below: its
// answers (ties to the first train pattern), its figures, its confusion table and its
// per-pattern distances; and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_support.h"
#include "support/batch_support.h"

namespace {

namespace fs = std::filesystem;

using Art = std::vector<std::string>;  // eight rows of eight cells, '#' set

// A pattern file of 8 x 8 patterns; each pattern's ninth byte holds no cells and is `padding`.
std::string patternsOf(const std::vector<Art>& patterns, char padding) {
    std::string bytes;
    for (const Art& rows : patterns) {
        std::string pattern(9, '\0');
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    pattern[static_cast<size_t>(y)] |= static_cast<char>(0x80 >> x);
            }
        }
        pattern[8] = padding;
        bytes += pattern;
    }
    return filetest::patternFile(8, 8, static_cast<int>(patterns.size()), bytes);
}

// The train patterns: 0 a row, 1 a column, 2 a small box, 3 another column (two prototypes of
// the class v).
const std::vector<Art> TRAIN = {
    {"........", ".######.", "........", "........", "........", "........", "........",
     "........"},
    {"........", ".#......", ".#......", ".#......", ".#......", ".#......", ".#......",
     "........"},
    {"........", "........", "........", "........", "........", ".....##.", ".....##.",
     "........"},
    {"........", "......#.", "......#.", "......#.", "......#.", "......#.", "......#.",
     "........"},
};
const char* const TRAIN_LABELS = "h\nv\nbox\nv\n";

// Each input, its label, and by hand: the nearest train pattern and the differing cells to the
// train patterns 0 to 3.
struct Case {
    Art art;
    const char* label;
    int nearest;
    int distances[4];
};
const Case CASES[] = {
    // train pattern 0 itself
    {TRAIN[0], "h", 0, {0, 10, 10, 10}},
    // train pattern 3 itself: the class v of its second prototype
    {TRAIN[3], "v", 3, {10, 12, 6, 0}},
    // the corner of a column and a row, 5 cells from either: the first (h) on the tie
    {{"........", ".##.....", ".#......", "........", "........", "........", "........",
      "........"},
     "v",
     0,
     {5, 5, 7, 9}},
    // the row shifted down by four cells: nearer the box than its own prototype
    {{"........", "........", "........", "........", "........", ".######.", "........",
      "........"},
     "h",
     2,
     {12, 10, 6, 10}},
    // the box shifted left by one cell
    {{"........", "........", "........", "........", "........", "....##..", "....##..",
      "........"},
     "box",
     2,
     {10, 10, 4, 10}},
    // the first column with one more cell
    {{".......#", ".#......", ".#......", ".#......", ".#......", ".#......", ".#......",
      "........"},
     "v",
     1,
     {11, 1, 11, 13}},
};

class NearestSet : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = filetest::scratchDir();
        filetest::writeBytes(dir / "T.PTT", patternsOf(TRAIN, '\0'));
        filetest::writeBytes(dir / "T.labels", TRAIN_LABELS);
        std::vector<Art> inputs;
        std::string labels;
        for (const Case& c : CASES) {
            inputs.push_back(c.art);
            labels += std::string(c.label) + "\n";
        }
        // Input bytes beyond the cells set in full: they must not count as differing cells.
        filetest::writeBytes(dir / "I.PTT", patternsOf(inputs, '\xff'));
        filetest::writeBytes(dir / "I.labels", labels);
    }
};

}  // namespace

TEST_F(NearestSet, EachPatternTakesTheClassOfTheNearestTrainPatternAsCountedByHand) {
    const BatchRun run = runBatch(dir, {"evaluate", "--nearest", "--train", "T.PTT", "--input",
                                        "I.PTT", "--confusion", "C.CSV", "--outputs", "O.CSV"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Right: the two train patterns themselves, the shifted box, the column with a cell more;
    // wrong: the tie and the shifted row. 1-NN always answers.
    EXPECT_EQ(run.out.substr(0, run.out.find("true")),
              "Evaluated 6 patterns of 1 files in 3 classes (by label)\n"
              "Correct 4 66.6667\nIncorrect 2 33.3333\nUndecided 0 0.0000 none 0 several 0\n");
    EXPECT_EQ(filetest::readBytes(dir / "C.CSV"),
              "category,h,v,box,none,several\nh,1,0,1,0,0\nv,1,2,0,0,0\nbox,0,0,1,0,0\n");
    const char* const classOf[] = {"h", "v", "box", "v"};
    std::string outputs = "pattern,file,index,expected,answer,answer_class,distance,d0,d1,d2,d3\n";
    for (int i = 0; i < 6; ++i) {
        const Case& c = CASES[i];
        outputs += std::to_string(i) + ",0," + std::to_string(i) + "," + c.label + "," +
                   std::to_string(c.nearest) + "," + classOf[c.nearest] + "," +
                   std::to_string(c.distances[c.nearest]);
        for (int d : c.distances)
            outputs += "," + std::to_string(d);
        outputs += "\n";
    }
    EXPECT_EQ(filetest::readBytes(dir / "O.CSV"), outputs);
}

TEST_F(NearestSet, RefusesANetAndPatternsOfAnotherSize) {
    filetest::writeBytes(dir / "N.NET", "not read");
    filetest::writeBytes(dir / "SMALL.PTT", filetest::patternFile(6, 6, 1, std::string(5, '\0')));
    filetest::writeBytes(dir / "SMALL.labels", "h\n");
    const struct {
        std::vector<std::string> extra;
        int status;
        std::string err;
    } cases[] = {
        {{"--net", "N.NET", "--input", "I.PTT"},
         2,
         "dorv-batch: --nearest and --net: the nearest-neighbour baseline uses no net\n"},
        {{"--input", "I.PTT", "--input", "SMALL.PTT"},
         1,
         "The size of the input pattern and the size of the train patterns aren't same. Please "
         "correct this error! (SMALL.PTT: patterns of 6 x 6 cells; T.PTT: 8 x 8)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"evaluate", "--nearest", "--train",
                                         "T.PTT",    "--outputs", "O.CSV"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const BatchRun run = runBatch(dir, args);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir / "O.CSV"));
    }
}
