// dorv-batch as a user runs it: a two-test series whose logbook, figures and best net agree
// with each other and with the other commands; train, recognize and cells on the same files;
// the exit codes and messages of failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_support.h"
#include "support/batch_support.h"

namespace {

// Every fixture path starts from DORV_FIXTURE_DIR, so the tests name the same files whatever
// directory each batch run works in.
const std::string FIXTURES = DORV_FIXTURE_DIR;
const std::string NDF = FIXTURES + "/three.ndf";     // the default two-module structure
const std::string TRAIN = FIXTURES + "/three.ptt";   // three 8 x 8 patterns: cross, box, slash
// INPUT holds six patterns in train order, two for each train pattern, so input pattern i belongs
// to category i / 2; the percentage checks and summary rows below depend on that order.
const std::string INPUT = FIXTURES + "/threei.ptt";  // two shifted or distorted ones of each

// Splits on '\n' with std::getline, so a final newline adds no empty last line: "a\nb\n" gives
// {"a", "b"}. A '\r' stays at the end of its line, which is why the logbook is read with crlfLines
// instead.
std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Converts each byte through unsigned char, so bytes above 0x7F never reach std::toupper as
// negative values; in the default C locale only a to z change, which the non-ASCII logbook test
// relies on.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One test line of the logbook: its answers and its three percentages.
struct TestLine {
    std::string answers;  // one character per input pattern
    // Rounded whole percentages as the logbook prints them; with six patterns each step is 100 /
    // 6, about 16.67.
    int correct, incorrect, undecided;
    // '*' when the test is the best so far, '=' when it ties the best on correct answers without
    // beating it, a blank otherwise, as the check on the second test spells out.
    char mark;
};

// Keeps only the lines of the whole logbook that have the exact test-line form, so header, table
// and summary lines drop out; a line such as "  1. 00  11  22  = 100%   0%   0% *" gives answers
// "001122", 100, 0, 0 and '*'.
std::vector<TestLine> testLines(const std::vector<std::string>& log) {
    // Two patterns per category: pairs of answers separated by two blanks.
    const std::regex form(R"(^ +\d+\. (..)  (..)  (..)  = +(\d+)% +(\d+)% +(\d+)% (.)$)");
    std::vector<TestLine> lines;
    std::smatch m;
    for (const std::string& line : log) {
        // A non-matching line is skipped, not an error; a change in the line format shows up as a
        // wrong count of test lines at the callers.
        if (!std::regex_match(line, m, form)) continue;
        lines.push_back({m[1].str() + m[2].str() + m[3].str(), std::stoi(m[4]), std::stoi(m[5]),
                         std::stoi(m[6]), m[7].str()[0]});
    }
    return lines;
}

// The answers recognize prints, as logbook characters; the last line holds the figures.
std::string recognizedAnswers(const std::vector<std::string>& out) {
    // Each line but the last is "index id"; the check on 498 makes sure the indices run 0, 1, 2 in
    // order, so the answer string lines up with pattern numbers.
    std::string answers;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        EXPECT_EQ(out[i].substr(0, out[i].find(' ')), std::to_string(i));
        const int id = std::stoi(out[i].substr(out[i].find(' ') + 1));
        // Maps the ids as the logbook writes them: -2 to '+', -1 to '-', a category to its digit.
        // For example "4 2" adds '2'.
        answers += id == -2 ? '+' : id == -1 ? '-' : static_cast<char>('0' + id);
    }
    return answers;
}

// Both values go through snprintf as doubles; a format with one conversion leaves b unused, which
// the callers do by passing 0, and text beyond 127 characters is cut off.
std::string formatted(const char* format, float a, float b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Checks one test line against the rule that pattern i belongs to category i / 2.
void expectPercentagesFollowAnswers(const TestLine& t) {
    // Counts right answers (the digit of category i / 2) and wrong ones (any other digit); '+' and
    // '-' count as neither and so fall into the undecided share.
    int correct = 0, incorrect = 0;
    for (int i = 0; i < 6; ++i) {
        if (t.answers[i] == '0' + i / 2) {
            ++correct;
        } else if (t.answers[i] != '+' && t.answers[i] != '-') {
            ++incorrect;
        }
    }
    // For example answers "00112+" give 5 correct and 0 incorrect: 83%, 0% and lround(16.67) = 17%
    // undecided.
    EXPECT_EQ(t.correct, std::lround(correct * 100.0 / 6)) << t.answers;
    EXPECT_EQ(t.incorrect, std::lround(incorrect * 100.0 / 6)) << t.answers;
    EXPECT_EQ(t.undecided, std::lround((6 - correct - incorrect) * 100.0 / 6)) << t.answers;
}

}  // namespace

TEST(BatchProgram, TwoTestSeriesWritesItsLogbookAndBestNet) {
    const std::filesystem::path dir = filetest::scratchDir();
    // A fixed seed makes the series repeatable, which the second run at the end of this test needs
    // to reproduce the same two test lines.
    const std::vector<std::string> series = {"test", "--ndf",   NDF, "--train", TRAIN, "--input",
                                             INPUT,  "--tests", "2", "--seed",  "2"};
    const BatchRun run = runBatch(dir, series);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // Defaults: DEFAULT.LOG and DEFAULT.NET in the working directory.
    std::vector<std::string> log = filetest::crlfLines(filetest::readBytes(dir / "DEFAULT.LOG"));
    // The logbook of a two-test series has 39 lines, and the checks below read fixed positions in
    // it, so any change in its layout moves these indices.
    ASSERT_EQ(log.size(), 39u);
    EXPECT_EQ(log[1], "Network name :  DEFAULT.NET");
    // The logbook shows the file names upper-cased, as upper() makes them here.
    EXPECT_EQ(log[3], "Train file   :  " + upper(TRAIN));
    EXPECT_EQ(log[4], "Input file   :  " + upper(INPUT));
    EXPECT_EQ(log[9],
              " Us1        6          6 x 6         3 x 3        2 x 2       6.00      99.0");
    EXPECT_EQ(log[19], "      0   1   2      +   -   ?");

    const std::vector<TestLine> tests = testLines(log);
    ASSERT_EQ(tests.size(), 2u);
    expectPercentagesFollowAnswers(tests[0]);
    expectPercentagesFollowAnswers(tests[1]);
    // The first test is always marked as the best, having nothing before it to compare with.
    EXPECT_EQ(tests[0].mark, '*');
    EXPECT_NE(tests[0].answers, tests[1].answers) << "the fixture no longer separates the tests";
    // The second test is better with more correct answers, or with as many correct and fewer
    // incorrect; equal correct but not fewer incorrect earns '=', fewer correct a blank.
    const bool secondBest =
        tests[1].correct > tests[0].correct ||
        (tests[1].correct == tests[0].correct && tests[1].incorrect < tests[0].incorrect);
    const char secondMark = secondBest ? '*' : tests[1].correct == tests[0].correct ? '=' : ' ';
    EXPECT_EQ(tests[1].mark, secondMark);
    const TestLine& best = secondBest ? tests[1] : tests[0];

    // The printed figures: Average over both tests, Best of the best test.
    const std::vector<std::string> out = outputLines(run.out);
    // Standard output holds exactly two lines: the average over both tests and the figures of the
    // best test.
    ASSERT_EQ(out.size(), 2u);
    float averageCorrect = 0, averageIncorrect = 0, bestCorrect = 0, bestIncorrect = 0;
    ASSERT_EQ(std::sscanf(out[0].c_str(), "Average + %f - %f", &averageCorrect, &averageIncorrect),
              2);
    ASSERT_EQ(std::sscanf(out[1].c_str(), "Best + %f - %f", &bestCorrect, &bestIncorrect), 2);
    // The printed figures are fractions, the logbook's percentages whole numbers, so they are
    // compared after rounding.
    EXPECT_EQ(std::lround(bestCorrect), best.correct);
    EXPECT_EQ(std::lround(bestIncorrect), best.incorrect);

    // The summary: per-pattern tallies of both tests, per-category totals, averages, best.
    std::string totals = "    ";
    for (int row = 0; row < 2; ++row) {
        std::string expected = "    ";
        for (int k = 0; k < 3; ++k) {
            const int i = 2 * k + row;
            const int hits = (tests[0].answers[i] == '0' + k) + (tests[1].answers[i] == '0' + k);
            expected += formatted("%3.0f%%", hits * 100.0f / 2, 0);
        }
        EXPECT_EQ(log[26 + row], expected + (row == 1 ? "         v" : "         !"));
    }
    // Each category total counts two patterns in each of two tests, four answers: three right
    // answers give 75%.
    for (int k = 0; k < 3; ++k) {
        int hits = 0;
        for (const TestLine& t : tests)
            hits += (t.answers[2 * k] == '0' + k) + (t.answers[2 * k + 1] == '0' + k);
        totals += formatted("%3.0f%%", hits * 100.0f / 4, 0);
    }
    EXPECT_EQ(log[28], std::string(31, '='));
    // The totals line carries the category totals, then the average correct and incorrect and the
    // remainder as undecided, each as a three-wide whole percentage.
    EXPECT_EQ(log[29], totals + " = " +
                           formatted("%3.0f%%%3.0f%%", averageCorrect, averageIncorrect) +
                           formatted("%3.0f%%", 100.0f - averageCorrect - averageIncorrect, 0));
    // Only the part before the tab is compared, since what follows it is not fixed here.
    EXPECT_EQ(log[31].substr(0, log[31].find('\t')),
              formatted("Best recognition :  %6.2f %%", bestCorrect, 0));
    EXPECT_EQ(log[35], std::string(31, '*'));

    // The best net, recognised again, answers as the best test did.
    const BatchRun again =
        runBatch(dir, {"recognize", "--net", "DEFAULT.NET", "--train", TRAIN, "--input", INPUT});
    ASSERT_EQ(again.status, 0) << again.err;
    const std::vector<std::string> recognized = outputLines(again.out);
    // Six answer lines, one per input pattern, and a last line of figures.
    ASSERT_EQ(recognized.size(), 7u);
    EXPECT_EQ(recognizedAnswers(recognized), best.answers);
    // The figures come with four decimals and must equal the best test's printed figures exactly.
    EXPECT_EQ(recognized[6], formatted("Last + %.4f - %.4f", bestCorrect, bestIncorrect));

    // A second series appends a new header and, with the same seed, the same two tests.
    ASSERT_EQ(runBatch(dir, series).status, 0);
    log = filetest::crlfLines(filetest::readBytes(dir / "DEFAULT.LOG"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "Network name :  DEFAULT.NET"), 2);
    const std::vector<TestLine> both = testLines(log);
    ASSERT_EQ(both.size(), 4u);
    // The same seed must reproduce each test's answers, in order.
    EXPECT_EQ(both[2].answers, tests[0].answers);
    EXPECT_EQ(both[3].answers, tests[1].answers);
}

TEST(BatchProgram, TrainRecognizeAndCellsAgreeWithTheSeries) {
    const std::filesystem::path dir = filetest::scratchDir();
    // The first test of a series starts from the same start-up as train: same seed, same net.
    ASSERT_EQ(runBatch(dir, {"test", "--ndf", NDF, "--train", TRAIN, "--input", INPUT, "--tests",
                             "1", "--seed", "2", "--log", "ONE.LOG", "--best", "ONE.NET"})
                  .status,
              0);
    const BatchRun train = runBatch(dir, {"train", "--ndf", NDF, "--train", TRAIN, "--out",
                                          "OUT.NET", "--seed", "2", "--epochs", "2"});
    ASSERT_EQ(train.status, 0) << train.err;
    EXPECT_EQ(train.out + train.err, "");
    const std::string saved = filetest::readBytes(dir / "OUT.NET");
    // A saved net of this structure is 236 CRLF lines.
    EXPECT_EQ(filetest::crlfLines(saved).size(), 236u);
    // Training with the same seed and --epochs 2 must write a net byte for byte equal to the
    // series' best net.
    EXPECT_EQ(saved, filetest::readBytes(dir / "ONE.NET"));

    // Another seed trains another net.
    ASSERT_EQ(runBatch(dir, {"train", "--ndf", NDF, "--train", TRAIN, "--out", "OTHER.NET",
                             "--seed", "3"})
                  .status,
              0);
    EXPECT_NE(filetest::readBytes(dir / "OTHER.NET"), saved);

    // Every cell of every module, as hexadecimal floats: 6*36 + 6*16 + 3*4 + 3*1 of them; the
    // last three are the output cells, which tell the recognised category of pattern 4.
    const BatchRun cells = runBatch(
        dir, {"cells", "--net", "OUT.NET", "--train", TRAIN, "--input", INPUT, "--pattern", "4"});
    ASSERT_EQ(cells.status, 0) << cells.err;
    const std::vector<std::string> values = outputLines(cells.out);
    ASSERT_EQ(values.size(), 327u);
    for (const std::string& v : values) {
        char* end = nullptr;
        const double parsed = std::strtod(v.c_str(), &end);
        // Each value must be parsed whole by strtod, be written in hexadecimal and not be
        // negative.
        ASSERT_TRUE(*end == '\0' && v.find("0x") != std::string::npos && parsed >= 0) << v;
    }
    // The first 216 values are module 1's S-cells; at least one must be nonzero for pattern 4.
    EXPECT_NE(std::count(values.begin(), values.begin() + 216, "0x0p+0"), 216)
        << "the S-cells of module 1 must answer to the pattern";
}

TEST(BatchProgram, FailuresExitWithTheirStatusAndMessage) {
    const std::filesystem::path dir = filetest::scratchDir();
    const std::string missing = (dir / "NONE.PTT").string();
    const std::string seven = (dir / "SEVEN.PTT").string();
    // Seven patterns do not divide by the three train patterns, which the divisibility case below
    // needs.
    filetest::writeBytes(seven, filetest::patternFile(8, 8, 7, std::string(7 * 9, '\0')));
    const struct {
        std::vector<std::string> args;
        // 2 for bad usage, refused before any file is touched; 1 for failures reading or writing
        // files, as the cases below show.
        int status;
        std::string message;  // the first line on standard error
    } cases[] = {
        {{}, 2, "dorv-batch: no command"},
        {{"learn"}, 2, "dorv-batch: unknown command 'learn'"},
        {{"train", "--ndf", NDF, "--train", TRAIN}, 2, "dorv-batch: missing option '--out'"},
        {{"train", "--ndf", NDF, "--train", TRAIN, "--out", "X.NET", "--tests", "2"},
         2,
         "dorv-batch: unknown option '--tests' for train"},
        {{"train", "--ndf", NDF, "--ndf", NDF, "--train", TRAIN, "--out", "X.NET"},
         2,
         "dorv-batch: option '--ndf' given twice"},
        {{"train", "--ndf", NDF, "--train", TRAIN, "--out"},
         2,
         "dorv-batch: option '--out' needs a value"},
        {{"train", "--ndf", NDF, "--train", TRAIN, "--out", "X.NET", "--epochs", "0"},
         2,
         "dorv-batch: --epochs needs a number from 1 to 10000"},
        {{"test", "--ndf", NDF, "--train", TRAIN, "--input", INPUT, "--seed", "-1"},
         2,
         "dorv-batch: --seed needs a number from 0 to 4294967295"},
        {{"cells", "--net", "X.NET", "--train", TRAIN, "--input", INPUT, "--pattern", "x"},
         2,
         "dorv-batch: --pattern needs a number from 0 to 99"},
        {{"train", "--ndf", NDF, "--train", missing, "--out", "X.NET"},
         1,
         "I can't open " + missing + " file."},
        {{"train", "--ndf", TRAIN, "--train", TRAIN, "--out", "X.NET"},
         1,
         TRAIN + " file reading error."},
        {{"train", "--ndf", NDF, "--train", INPUT, "--out", "X.NET"},
         1,
         "The number of the output cells and the number of the train patterns aren't same. "
         "Please correct this error! (the last layer of " +
             NDF + " has 3 planes; " + INPUT + " holds 6 train patterns)"},
        {{"train", "--from", NDF, "--ndf", NDF, "--train", TRAIN, "--out", "X.NET"},
         2,
         "dorv-batch: --ndf and --from: train starts from one of them"},
        {{"recognize", "--net", NDF, "--train", TRAIN, "--input", INPUT, "--outputs", INPUT},
         2,
         "dorv-batch: --outputs and --input name the same file"},
        {{"recognize", "--net", NDF, "--train", TRAIN, "--input", INPUT},
         1,
         NDF + " file reading error."},
        {{"test", "--ndf", NDF, "--train", TRAIN, "--input", INPUT, "--log",
          (dir / "no" / "L.LOG").string()},
         1,
         "I can't open " + (dir / "no" / "L.LOG").string() + " file."},
        {{"train", "--ndf", NDF, "--train", TRAIN, "--out", (dir / "no" / "X.NET").string()},
         1,
         "I can't open " + (dir / "no" / "X.NET").string() + " file."},
        {{"test", "--ndf", NDF, "--train", TRAIN, "--input", seven},
         1,
         "The number of the input patterns is not divisible by the number of the train patterns. "
         "The recognition statistics won't be correct. (7 input patterns, 3 train patterns)"},
        // One file named twice would have the best net overwrite the logbook.
        {{"test", "--ndf", NDF, "--train", TRAIN, "--input", INPUT, "--log", "X.LOG", "--best",
          "./X.LOG"},
         2,
         "dorv-batch: --log and --best name the same file"},
    };
    // Only the first line of standard error is compared, and standard output must stay empty for
    // every refused command.
    for (const auto& c : cases) {
        const BatchRun run = runBatch(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
        EXPECT_EQ(run.out, "") << c.message;
    }
    // Nothing was written by the refused commands.
    EXPECT_FALSE(std::filesystem::exists(dir / "X.NET"));
    EXPECT_FALSE(std::filesystem::exists(dir / "DEFAULT.LOG"));

    // A file beyond a set's 100 patterns: how many it holds, and what reads it.
    const std::string big = (dir / "BIG.PTT").string();
    // One pattern above the limit of 100 a set may hold.
    filetest::writeBytes(big, filetest::patternFile(8, 8, 101, std::string(101 * 9, '\0')));
    const BatchRun tooMany =
        runBatch(dir, {"recognize", "--net", NDF, "--train", TRAIN, "--input", big});
    EXPECT_EQ(tooMany.status, 1);
    // Standard error is compared whole here: the message, then a second line with the count and
    // the commands that read any size.
    EXPECT_EQ(tooMany.err, "Too many patterns in " + big +
                               " file. A pattern file may hold at most 100 patterns.\n(" + big +
                               " holds 101 patterns; dorv-batch evaluate and sweep --validate "
                               "read files of any size)\n");

    // A pattern beyond the input file is bad usage too.
    ASSERT_EQ(runBatch(dir, {"train", "--ndf", NDF, "--train", TRAIN, "--out", "T.NET"}).status, 0);
    const BatchRun beyond = runBatch(
        dir, {"cells", "--net", "T.NET", "--train", TRAIN, "--input", INPUT, "--pattern", "6"});
    // The input file's patterns are numbered 0 to 5, so 6 is beyond it and counts as bad usage,
    // status 2.
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.err.substr(0, beyond.err.find('\n')),
              "dorv-batch: --pattern 6 is not a pattern of the input file (it holds 6)");

    // An input file of no patterns: the message the run reports makes the command fail.
    const std::string empty = (dir / "EMPTY.PTT").string();
    filetest::writeBytes(empty, filetest::patternFile(8, 8, 0, ""));
    const BatchRun none =
        runBatch(dir, {"recognize", "--net", "T.NET", "--train", TRAIN, "--input", empty});
    // Only the failure status is fixed; the message is whatever the run reports.
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err, "");
}

TEST(BatchProgram, HostileInputsAreRefusedAtOnce) {
    const std::filesystem::path dir = filetest::scratchDir();
    // A tiny definition of 5 modules of 200 planes, sides 64 and masks 50 (a net of 1.6 GB):
    // the run's cheap check refuses it before the net is built.
    std::string huge = "5\n1 64 1\n";
    // The input layer line "1 64 1" is followed by ten lines of 200 planes, sides 64 and masks 50.
    for (int layer = 1; layer <= 10; ++layer)
        huge += "200 64 50\n";
    filetest::writeBytes(dir / "HUGE.NDF", huge + "0.01\n2\n6 2 2 2 2 \n99 9999 9999 9999 9999 ");
    // A pipe without a writer in place of a pattern file.
    const std::filesystem::path fifo = dir / "PIPE.PTT";
    // A plain open for reading of a FIFO waits for a writer, so the 500 ms limit below fails if
    // the program opens it that way.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"test", "--ndf", (dir / "HUGE.NDF").string(), "--train", TRAIN, "--input", INPUT},
         "The number of the output cells and the number of the train patterns aren't same. "
         "Please correct this error! (the last layer of " +
             (dir / "HUGE.NDF").string() + " has 200 planes; " + TRAIN +
             " holds 3 train patterns)"},
        {{"train", "--ndf", (dir / "HUGE.NDF").string(), "--train", TRAIN, "--out", "X.NET"},
         "The number of the output cells and the number of the train patterns aren't same. "
         "Please correct this error! (the last layer of " +
             (dir / "HUGE.NDF").string() + " has 200 planes; " + TRAIN +
             " holds 3 train patterns)"},
        {{"train", "--ndf", NDF, "--train", fifo.string(), "--out", "X.NET"},
         "I can't open " + fifo.string() + " file."},
        {{"test", "--ndf", NDF, "--train", TRAIN, "--input", INPUT, "--tests", "1", "--best", ""},
         "I can't open  file."},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const BatchRun run = runBatch(dir, c.args);
        // Each case must end within half a second, before any large net is built or a blocked open
        // could hold the run.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
            << c.message;
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    }
    // The refused train commands must not have written X.NET.
    EXPECT_FALSE(std::filesystem::exists(dir / "X.NET"));
}

TEST(BatchProgram, NamesWithNonAsciiLettersKeepTheirBytesInTheLogbook) {
    const std::filesystem::path dir = filetest::scratchDir();
    // "thrée.ptt" and "ïnput.ptt" in UTF-8: only the ASCII letters are upper-cased.
    std::filesystem::copy_file(TRAIN, dir /
                                          "thr\xC3\xA9"
                                          "e.ptt");
    std::filesystem::copy_file(INPUT, dir / "\xC3\xAFnput.ptt");
    const BatchRun run = runBatch(dir, {"test", "--ndf", NDF, "--train",
                                        "thr\xC3\xA9"
                                        "e.ptt",
                                        "--input", "\xC3\xAFnput.ptt", "--tests", "1", "--seed",
                                        "3", "--log", "L.LOG", "--best", "B.NET"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = filetest::readBytes(dir / "L.LOG");
    // Only the ASCII letters are upper-cased: the two bytes of é stay as they are, and the split
    // keeps 'E' out of the escape.
    EXPECT_NE(log.find("Train file   :  THR\xC3\xA9"
                       "E.PTT\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Input file   :  \xC3\xAFNPUT.PTT\r\n"), std::string::npos) << log;
}

TEST(BatchProgram, TrainFromASavedNetGoesOnFromItsWeights) {
    const std::filesystem::path dir = filetest::scratchDir();
    ASSERT_EQ(
        runBatch(dir, {"train", "--ndf", NDF, "--train", TRAIN, "--out", "A.NET", "--seed", "1"})
            .status,
        0);
    // No fresh weights: the seed plays no part, and the weights moved on from A.NET's.
    for (const char* seed : {"1", "2"}) {
        const BatchRun run =
            runBatch(dir, {"train", "--from", "A.NET", "--train", TRAIN, "--out",
                           std::string("B") + seed + ".NET", "--epochs", "1", "--seed", seed});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string continued = filetest::readBytes(dir / "B1.NET");
    EXPECT_EQ(continued, filetest::readBytes(dir / "B2.NET"));
    // One epoch of training must still move the weights away from A.NET's.
    EXPECT_NE(continued, filetest::readBytes(dir / "A.NET"));
}

TEST(BatchProgram, HelpAndVersionGoToStandardOutput) {
    const std::filesystem::path dir = filetest::scratchDir();
    const struct {
        std::vector<std::string> args;
        std::string first;  // the first line of standard output
    } cases[] = {
        {{"--version"}, "dorv-batch 1.0"},
        {{"--help"},
         "usage: dorv-batch train     (--ndf F.NDF | --from N.NET) --train T.PTT "
         "--out OUT.NET"},
        {{"recognize", "--help"},
         "usage: dorv-batch recognize --net N.NET --train T.PTT --input I.PTT [--seed S]"},
        {{"evaluate", "--help"},
         "usage: dorv-batch evaluate (--net N.NET | --nearest) --train T.PTT --input I.PTT"},
        {{"sweep", "--help"},
         "usage: dorv-batch sweep --ndf F.NDF --train T.PTT --input I.PTT --out SWEEP.CSV"},
    };
    for (const auto& c : cases) {
        const BatchRun run = runBatch(dir, c.args);
        // Help and version exit with status 0, write only to standard output and leave standard
        // error empty.
        EXPECT_EQ(run.status, 0) << c.first;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.first);
        EXPECT_EQ(run.err, "");
    }
}

TEST(BatchProgram, ADefinitionOutOfRangeNamesTheValueAndItsLimit) {
    const std::filesystem::path dir = filetest::scratchDir();
    // The rest of a definition after the layer lines, appended to each case's structure.
    const std::string tail = "0.01\n2\n6 2\n99 9999\n";
    const struct {
        std::string structure;
        std::string second;  // the line after the reading error
    } cases[] = {
        {"2\n1 8 1\n6 6 3\n6 4 3\n201 2 3\n201 1 2\n",
         "(D.NDF: layer Us2 has 201 planes; a layer has 1 to 200)"},
        {"6\n", "(D.NDF: 6 modules; a net has 2 to 5)"},
        {"2\n1 8 1\n6 6 51\n6 4 3\n3 2 3\n3 1 2\n",
         "(D.NDF: layer Us1 has masks of side 51; a mask side is 1 to 50)"},
        {"2\n1 65 1\n6 6 3\n6 4 3\n3 2 3\n3 1 2\n",
         "(D.NDF: layer U0 has planes of side 65; a side is 1 to 64)"},
    };
    for (const auto& c : cases) {
        filetest::writeBytes(dir / "D.NDF", c.structure + tail);
        const BatchRun run =
            runBatch(dir, {"train", "--ndf", "D.NDF", "--train", TRAIN, "--out", "X.NET"});
        EXPECT_EQ(run.status, 1);
        // Standard error must be exactly the reading error and one line naming the layer, the
        // value and its range.
        EXPECT_EQ(run.err, "D.NDF file reading error.\n" + c.second + "\n");
    }
}
