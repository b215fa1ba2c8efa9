// Scoring by class as a user runs it: a labelled set of 250 patterns against a net with three
// prototypes per class, evaluated in one file and in three, checked against a count made here
// from the answers the plain (unlabelled) recognize gives; a sweep scored on a validation set;
// and the refusals of bad pattern and label files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_support.h"
#include "support/batch_support.h"

namespace {

namespace fs = std::filesystem;

// Index k is class k: the label files write these names by index, and the expected confusion
// header lists them in this order.
const char* const CLASS_NAMES[] = {"alpha", "beta", "gamma"};
constexpr int TRAIN_PATTERNS = 9;  // train pattern j is of class j % 3: three prototypes a class

// The default two-module structure with nine output planes.
const char* const NINE_NDF =
    " 2\n 1  8  1\n 6  6  3\n 6  4  3\n 9  2  3\n 9  1  2\n0.010000\n2\n6.000000 2.000000 \n"
    "99.000000 9999.000000 ";

// A linear congruential generator with a fixed seed, so the data set is the same on every run.
// next drops the low 8 bits, whose cycles are short in such a generator, and keeps the top 24.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

using Bits = std::vector<uint8_t>;  // 64 cells of an 8 x 8 pattern

// Packs each 64-cell pattern into 9 bytes: byte i / 8 holds row i / 8, and column 0 is bit 7. Cell
// 10 sets 0x80 >> 2 = 0x20 in byte 1. The ninth byte stays zero here.
std::string patternBytes(const std::vector<Bits>& patterns) {
    std::string bytes;
    for (const Bits& cells : patterns) {
        std::string pattern(9, '\0');
        for (int i = 0; i < 64; ++i) {
            if (cells[static_cast<size_t>(i)])
                pattern[static_cast<size_t>(i / 8)] |= static_cast<char>(0x80 >> (i % 8));
        }
        bytes += pattern;
    }
    return bytes;
}

// The pattern count goes to patternFile with the 8 x 8 size, so a file of n patterns carries n
// packed 9-byte blocks.
void writePatterns(const fs::path& path, const std::vector<Bits>& patterns) {
    filetest::writeBytes(path, filetest::patternFile(8, 8, static_cast<int>(patterns.size()),
                                                     patternBytes(patterns)));
}

// Writes one class name a line for patterns from to to - 1, after a '#' line naming the file's
// stem. P2.labels gets the classes of inputs 100 to 199.
void writeLabels(const fs::path& path, const std::vector<int>& classes, size_t from, size_t to) {
    std::string text = "# classes of " + path.stem().string() + "\n";
    for (size_t i = from; i < to; ++i)
        text += std::string(CLASS_NAMES[classes[i]]) + "\n";
    filetest::writeBytes(path, text);
}

// Tallies of recognize answers: -1 counts as none, -2 as several, and undecided is their sum.
struct Counts {
    int correct = 0, incorrect = 0, none = 0, several = 0;
};

// Builds the figures the test expects after evaluate's header line. Each percentage is worked out
// in float before it is printed with four decimals, and undecided adds none and several. For
// example, 120 correct of 250 prints "Correct 120 48.0000".
std::string figures(const Counts& c, int n) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Correct %d %.4f\nIncorrect %d %.4f\nUndecided %d %.4f none %d several %d\n",
                  c.correct, static_cast<double>(c.correct * 100.0f / n), c.incorrect,
                  static_cast<double>(c.incorrect * 100.0f / n), c.none + c.several,
                  static_cast<double>((c.none + c.several) * 100.0f / n), c.none, c.several);
    return text;
}

// A trained net, its labelled train file, and 250 labelled input patterns: in one file ALL.PTT
// and in three files of 100, 100 and 50; the same patterns without labels in plain/.
class LabelledSet : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<int> expected;  // the class of each of the 250 input patterns
    // File k holds inputs parts[k] to parts[k + 1] - 1, that is 100, 100 and 50 patterns.
    const size_t parts[4] = {0, 100, 200, 250};

    // Each run builds the same data: nine random prototypes, then 250 noisy copies of them,
    // written with labels and as plain copies. A net is then trained from the prototypes with seed
    // 4 into N.NET, which every test reads.
    void SetUp() override {
        dir = filetest::scratchDir();
        fs::create_directories(dir / "plain");
        Lcg random{20261213};
        std::vector<Bits> prototypes;
        std::vector<int> trainClasses;
        for (int j = 0; j < TRAIN_PATTERNS; ++j) {
            Bits cells(64);
            for (uint8_t& cell : cells)
                cell = random.next() % 100 < 35 ? 1 : 0;
            prototypes.push_back(cells);
            trainClasses.push_back(j % 3);
        }
        std::vector<Bits> inputs;
        for (int i = 0; i < 250; ++i) {
            // The copy's class is its prototype's index mod 3, the same rule that gave the train
            // patterns theirs.
            const int j = static_cast<int>(random.next() % TRAIN_PATTERNS);
            Bits cells = prototypes[static_cast<size_t>(j)];
            // Up to 11 flips. A cell picked twice is flipped back, so a copy may differ in fewer
            // cells.
            const int flips = static_cast<int>(random.next() % 12);
            for (int f = 0; f < flips; ++f)
                cells[random.next() % 64] ^= 1;
            inputs.push_back(cells);
            expected.push_back(j % 3);
        }
        filetest::writeBytes(dir / "NINE.NDF", NINE_NDF);
        writePatterns(dir / "T.PTT", prototypes);
        // No labels file goes into plain/, so recognize on these files sees no classes.
        writePatterns(dir / "plain" / "T.PTT", prototypes);
        writeLabels(dir / "T.labels", trainClasses, 0, TRAIN_PATTERNS);
        writePatterns(dir / "ALL.PTT", inputs);
        writeLabels(dir / "ALL.labels", expected, 0, 250);
        for (int k = 0; k < 3; ++k) {
            // Slices the same inputs into P1 to P3, so the three files together equal ALL.PTT.
            const std::vector<Bits> part(inputs.begin() + static_cast<long>(parts[k]),
                                         inputs.begin() + static_cast<long>(parts[k + 1]));
            const std::string name = "P" + std::to_string(k + 1);
            writePatterns(dir / (name + ".PTT"), part);
            writePatterns(dir / "plain" / (name + ".PTT"), part);
            writeLabels(dir / (name + ".labels"), expected, parts[k], parts[k + 1]);
        }
        const BatchRun train = runBatch(dir, {"train", "--ndf", "NINE.NDF", "--train", "T.PTT",
                                              "--out", "N.NET", "--seed", "4"});
        ASSERT_EQ(train.status, 0) << train.err;
    }
};

}  // namespace

TEST_F(LabelledSet, EvaluateScoresByClassAsCountedByHandInOneFileOrThree) {
    // The answers of the plain recognize, 100 patterns at most a file, counted by class here.
    Counts hand;
    std::vector<int> answers;
    for (int k = 1; k <= 3; ++k) {
        // The plain files give unlabelled output: a line "index answer" for each pattern, then one
        // more line that the loop skips.
        const BatchRun run = runBatch(dir, {"recognize", "--net", "N.NET", "--train", "plain/T.PTT",
                                            "--input", "plain/P" + std::to_string(k) + ".PTT"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> out = lines(run.out);
        for (size_t i = 0; i + 1 < out.size(); ++i)
            answers.push_back(std::stoi(out[i].substr(out[i].find(' ') + 1)));
    }
    ASSERT_EQ(answers.size(), 250u);
    for (size_t i = 0; i < answers.size(); ++i) {
        const int a = answers[i];
        if (a == -1) {
            ++hand.none;
        } else if (a == -2) {
            ++hand.several;
        } else if (a % 3 == expected[i]) {
            ++hand.correct;
        } else {
            ++hand.incorrect;
        }
    }
    // The set tells right from wrong from undecided, and a class from a position.
    ASSERT_GT(hand.correct, 0);
    ASSERT_GT(hand.incorrect, 0);
    ASSERT_GT(hand.none + hand.several, 0);

    const BatchRun whole =
        runBatch(dir, {"evaluate", "--net", "N.NET", "--train", "T.PTT", "--input", "ALL.PTT",
                       "--outputs", "O.CSV", "--confusion", "C.CSV"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // Only the text before the confusion table, which starts at its "true" header, is compared
    // with the hand count.
    EXPECT_EQ(whole.out.substr(0, whole.out.find("true")),
              "Evaluated 250 patterns of 1 files in 3 classes (by label)\n" + figures(hand, 250));
    // The confusion table by class: expected class against the answer's class.
    int table[3][5] = {};
    for (size_t i = 0; i < answers.size(); ++i) {
        const int a = answers[i];
        ++table[expected[i]][a == -1 ? 3 : a == -2 ? 4 : a % 3];
    }
    std::string csv = "category,alpha,beta,gamma,none,several\n";
    for (int c = 0; c < 3; ++c) {
        csv += CLASS_NAMES[c];
        for (int k = 0; k < 5; ++k)
            csv += "," + std::to_string(table[c][k]);
        csv += "\n";
    }
    EXPECT_EQ(filetest::readBytes(dir / "C.CSV"), csv);
    // Per pattern: the same answers, and the class of the answer.
    const std::vector<std::string> rows = lines(filetest::readBytes(dir / "O.CSV"));
    // The header row plus one row for each of the 250 patterns.
    ASSERT_EQ(rows.size(), 251u);
    EXPECT_EQ(rows[0],
              "pattern,file,index,expected,answer,answer_class,r,out0,out1,out2,out3,out4,out5,"
              "out6,out7,out8");
    for (size_t i = 0; i < 250; ++i) {
        const int a = answers[i];
        const std::string answerClass = a == -1 ? "none" : a == -2 ? "several" : CLASS_NAMES[a % 3];
        // Each row starts with the pattern's number, file 0, its index in that file, the expected
        // class, the raw answer and the answer's class. The r and output columns that follow are
        // not checked.
        const std::string start = std::to_string(i) + ",0," + std::to_string(i) + "," +
                                  CLASS_NAMES[expected[i]] + "," + std::to_string(a) + "," +
                                  answerClass + ",";
        EXPECT_EQ(rows[i + 1].substr(0, start.size()), start);
    }

    // The patterns go side by side on the engine's threads: any number gives the same bytes.
    const std::string perPattern = filetest::readBytes(dir / "O.CSV");
    // The thread count goes to runBatch as an environment prefix. Both stdout and the per-pattern
    // file must match the run above byte for byte.
    for (const char* threads : {"1", "3"}) {
        const BatchRun again =
            runBatch(dir,
                     {"evaluate", "--net", "N.NET", "--train", "T.PTT", "--input", "ALL.PTT",
                      "--outputs", "O2.CSV", "--confusion", "C2.CSV"},
                     std::string("DORV_THREADS=") + threads + " ");
        EXPECT_EQ(again.out, whole.out) << threads << " threads";
        EXPECT_EQ(filetest::readBytes(dir / "O2.CSV"), perPattern) << threads << " threads";
    }

    // Without --outputs or --confusion, the output is exactly the header and the figures. The same
    // 250 patterns in three files give the figures of ALL.PTT.
    const BatchRun split =
        runBatch(dir, {"evaluate", "--net", "N.NET", "--train", "T.PTT", "--input", "P1.PTT",
                       "--input", "P2.PTT", "--input", "P3.PTT"});
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out,
              "Evaluated 250 patterns of 3 files in 3 classes (by label)\n" + figures(hand, 250));

    // recognize with the labels beside its files scores the same answers by class.
    const BatchRun labelled =
        runBatch(dir, {"recognize", "--net", "N.NET", "--train", "T.PTT", "--input", "P3.PTT"});
    ASSERT_EQ(labelled.status, 0) << labelled.err;
    const std::vector<std::string> out = lines(labelled.out);
    ASSERT_EQ(out.size(), 51u);
    int correct = 0, incorrect = 0;
    for (size_t i = 0; i < 50; ++i) {
        // P3 holds inputs 200 to 249.
        const int a = answers[200 + i];
        const std::string want = CLASS_NAMES[expected[200 + i]];
        const std::string got = a == -1 ? "none" : a == -2 ? "several" : CLASS_NAMES[a % 3];
        const char mark = a < 0 ? '?' : got == want ? '+' : '-';
        correct += mark == '+';
        incorrect += mark == '-';
        EXPECT_EQ(out[i], std::to_string(i) + " " + std::to_string(a) + " " + got + " " + want +
                              " " + mark);
    }
    // Percentages over P3's 50 patterns: 30 correct prints "Last + 60.0000".
    char last[64];
    std::snprintf(last, sizeof last, "Last + %.4f - %.4f",
                  static_cast<double>(correct * 100.0f / 50),
                  static_cast<double>(incorrect * 100.0f / 50));
    EXPECT_EQ(out[50], last);
}

// Two points, r1 4 and 6, with one test each, scored on P1 and P2. The output is expected to have
// five lines: a first line, the column header, two ranked rows and the line naming the best net.
TEST_F(LabelledSet, SweepPointsAreScoredByClassOnTheValidationSet) {
    // One test a point: its validation figures are those of its net, which --best writes.
    const BatchRun sweep =
        runBatch(dir, {"sweep", "--ndf", "NINE.NDF", "--train", "T.PTT", "--input", "T.PTT",
                       "--out", "V.CSV", "--r1", "4,6", "--tests", "1", "--validate", "P1.PTT",
                       "--validate", "P2.PTT", "--best", "B.NET"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::vector<std::string> out = lines(sweep.out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1], "rank point r1 val+ val- val? avg+ avg- avg? best+ best-");
    std::istringstream first(out[2]);
    std::string rank, point, r1, validCorrect, validIncorrect;
    // The first ranked row's validation correct and incorrect figures.
    first >> rank >> point >> r1 >> validCorrect >> validIncorrect;
    EXPECT_EQ(out[4], "Best net (point " + point + ") written to B.NET");
    // Evaluating the written best net on the same validation files must give those figures.
    // figures[1] and figures[2] are the Correct and Incorrect lines, whose last field is the
    // percentage.
    const BatchRun evaluated = runBatch(dir, {"evaluate", "--net", "B.NET", "--train", "T.PTT",
                                              "--input", "P1.PTT", "--input", "P2.PTT"});
    ASSERT_EQ(evaluated.status, 0) << evaluated.err;
    const std::vector<std::string> figures = lines(evaluated.out);
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[1].substr(figures[1].rfind(' ') + 1), validCorrect);
    EXPECT_EQ(figures[2].substr(figures[2].rfind(' ') + 1), validIncorrect);
    // The ranking is by the validation figure: the second point's is not higher.
    std::istringstream second(out[3]);
    std::string secondValid;
    second >> rank >> point >> r1 >> secondValid;
    // The first row's validation figure is at least the second's.
    EXPECT_GE(std::stod(validCorrect), std::stod(secondValid));
    const std::string csv = filetest::readBytes(dir / "V.CSV");
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "point,r1,r2,q1,q2,alpha,decision,epochs,tests,repeat,seed,val_correct,"
              "val_incorrect,val_undecided,val_sd_correct,avg_correct,avg_incorrect,avg_undecided,"
              "best_correct,best_incorrect,sd_correct,seconds");
}

TEST_F(LabelledSet, BadFilesAndLabelsAreRefusedWithTheirNumbers) {
    filetest::writeBytes(dir / "SHORT.labels", "alpha\nbeta\n");
    std::string odd = "alpha\ndelta\n";
    for (int i = 2; i < 50; ++i)
        odd += "beta\n";
    filetest::writeBytes(dir / "ODD.labels", odd);
    // A file whose last pattern byte changed: refused before any output is written.
    std::string bad = filetest::readBytes(dir / "P3.PTT");
    // The checksum error names BAD.PTT although the good P1.PTT comes first.
    bad[bad.size() - 3] = static_cast<char>(bad[bad.size() - 3] ^ 1);
    filetest::writeBytes(dir / "BAD.PTT", bad);
    filetest::writeBytes(dir / "BAD.labels", filetest::readBytes(dir / "P3.labels"));
    const struct {
        std::vector<std::string> extra;
        std::string message;
    } cases[] = {
        {{"--input", "P3.PTT", "--input-labels", "SHORT.labels"},
         "SHORT.labels has 2 labels, but P3.PTT holds 50 patterns"},
        {{"--input", "P3.PTT", "--input-labels", "ODD.labels"},
         "line 2 of ODD.labels: class 'delta' is not among the 3 classes of the train labels "
         "(alpha beta gamma)"},
        {{"--input", "plain/P3.PTT", "--input-labels", "P3.labels", "--train-labels",
          "SHORT.labels"},
         "SHORT.labels has 2 labels, but T.PTT holds 9 patterns"},
        {{"--input", "plain/P3.PTT"},
         "plain/P3.PTT holds 50 patterns, no multiple of the 9 train patterns of T.PTT: without "
         "labels its patterns have no classes (give it a label file)"},
        {{"--input", "NINE.NDF"}, "NINE.NDF file isn't a .ptt file!"},
        {{"--input", "P1.PTT", "--input", "BAD.PTT"}, "The checksum is wrong in BAD.PTT file."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"evaluate", "--net",     "N.NET", "--train",
                                         "T.PTT",    "--outputs", "X.CSV"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const BatchRun run = runBatch(dir, args);
        // A refusal exits with 1, writes only its message to stderr and nothing to stdout.
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_EQ(run.out, "");
        // No outputs file is left behind, even when the refused file comes after a good one.
        EXPECT_FALSE(fs::exists(dir / "X.CSV"));
    }
    // Input labels without train labels: the planes have no classes.
    const BatchRun run = runBatch(
        dir, {"recognize", "--net", "N.NET", "--train", "plain/T.PTT", "--input", "P3.PTT"});
    // Labels found for the input but none for the train file are refused, since the output planes
    // would have no classes.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "P3.labels gives the classes of the input patterns, but plain/T.PTT has no labels "
              "(plain/T.labels or --train-labels) to give the output planes theirs\n");
}
