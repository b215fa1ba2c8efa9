// The logbook blocks character for character: the structure table, the category header, test
// lines and the summary for one and for four input patterns per category.
#include <gtest/gtest.h>

#include "file_support.h"
#include "files/logbook.h"

using namespace filetest;

namespace {

// Writes one block through `write` into a fresh logbook and returns the file's lines.
template <typename Write>
std::vector<std::string> logLines(Write write) {
    // scratchDir empties the test's directory on each call, so every block lands in a new logbook.
    // The file must end in CR+LF, which leaves an empty last element in each expected list.
    std::filesystem::path path = scratchDir() / "T.LOG";
    TextStream log;
    EXPECT_TRUE(openLogbook(log, path.string()));
    write(log);
    EXPECT_TRUE(closeLogbook(log));
    return crlfLines(readBytes(path));
}

}  // namespace

TEST(Logbook, SeriesHeaderWithTheDefaultStructure) {
    resetProgramState();
    // Three categories and three inputs give one pattern per category and a rule 31 characters
    // wide.
    const LogLayout layout = logLayout(3, 3);
    EXPECT_EQ(layout.rule, 31);
    std::vector<std::string> lines = logLines([&](TextStream& log) {
        writeSeriesHeader(log, layout, "DEFAULT.NET", "T02.PTT", "T02I.PTT");
    });
    const std::vector<std::string> expected = {
        "",
        "Network name :  DEFAULT.NET",
        "",
        "Train file   :  T02.PTT",
        "Input file   :  T02I.PTT",
        "",
        "",
        "Layer  Plane number  Plane size    Mask size    S-column     r par.   q par.",
        " U0         1          8 x 8          ---",
        " Us1        6          6 x 6         3 x 3        2 x 2       6.00      99.0",
        " Uc1        6          4 x 4         3 x 3             ",
        " Us2        3          2 x 2         3 x 3        2 x 2       2.00    9999.0",
        " Uc2        3          1 x 1         2 x 2 ",
        "",
        "",
        "  Alpha parameter    : 0.0100\t\t  Decision parameter :   2",
        "",
        "",
        std::string(31, '-'),
        "      0   1   2      +   -   ?",
        std::string(31, '-'),
        "",
    };
    EXPECT_EQ(lines, expected);
    // The structure printout is back on standard output.
    EXPECT_EQ(structurePrintout.file, stdout);
    EXPECT_FALSE(structurePrintout.crlf);
}

TEST(Logbook, OnePatternPerCategory) {
    const LogLayout layout = logLayout(3, 3);
    // Categories 0, 1 and 2 are answered 0, 1 and several (+). Shares print rounded, so 200/3
    // shows as 67%, and the undecided share is what correct and wrong leave of 100.
    const Identification answers[] = {0, 1, SEVERAL};
    const int16_t tally[] = {2, 1, 0};
    std::vector<std::string> lines = logLines([&](TextStream& log) {
        writeTestLine(log, layout, 1, answers, 200.0f / 3.0f, 0.0f, '*');
        // Here correct plus wrong passes 100 by 0.001, and that negative remainder prints as 0%
        // undecided.
        writeTestLine(log, layout, 12, answers, 100.0f / 3.0f, 200.0f / 3.0f + 0.001f, ' ');
        // Each category's tally is divided by the 2 tests, so 2, 1, 0 give 100%, 50%, 0%. Overall,
        // 50 correct and 16.67 wrong leave 33% undecided, and best recognition prints with two
        // decimals.
        writeSeriesSummary(log, layout,
                           {tally, 2, 50.0f, 100.0f / 6.0f, 200.0f / 3.0f, "  0 : 00 : 07\n"});
    });
    const std::vector<std::string> expected = {
        "  1.  0   1   +   =  67%  0% 33% *",
        " 12.  0   1   +   =  33% 67%  0%  ",
        std::string(31, '-'),
        "      0   1   2  ",
        std::string(31, '-'),
        "    100% 50%  0%         v",
        std::string(31, '='),
        "    100% 50%  0% =   50% 17% 33%",
        "",
        "Best recognition :   66.67 %\t\tTotal running time :   0 : 00 : 07",
        "",
        "",
        "",
        std::string(31, '*'),
        "",
        "",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Logbook, FourPatternsPerCategory) {
    const LogLayout layout = logLayout(2, 8);
    EXPECT_EQ(layout.rule, 29);
    // Four answers per category print together: category 0 as 0000, and category 1 as 1-1+, with -
    // for none.
    const Identification answers[] = {0, 0, 0, 0, 1, NONE, 1, SEVERAL};
    const int16_t tally[] = {2, 1, 0, 2, 1, 1, 2, 0};
    std::vector<std::string> lines = logLines([&](TextStream& log) {
        writeCategoryHeader(log, layout, true);
        writeTestLine(log, layout, 2, answers, 75.0f, 0.0f, '=');
        // The tally runs category by category. Each summary row takes one position within every
        // category, so tally[1] and tally[5] give 50% 50%. Rows end in ! and the last row in v,
        // and the totals row adds a category's four counts over 8.
        writeSeriesSummary(log, layout, {tally, 2, 56.25f, 0.0f, 75.0f, "  1 : 02 : 05\n"});
    });
    const std::vector<std::string> expected = {
        std::string(29, '-'),
        "      0    1       +   -   ?",
        std::string(29, '-'),
        "  2. 0000 1-1+ =  75%  0% 25% =",
        std::string(29, '-'),
        "      0    1   ",
        std::string(29, '-'),
        "     100%  50%         !",
        "      50%  50%         !",
        "       0% 100%         !",
        "     100%   0%         v",
        std::string(29, '='),
        // 5 of 8 is 62.5 %, printed as 62 (halves round to even).
        "      62%  50% =  56%  0% 44%",
        "",
        "Best recognition :   75.00 %\t\tTotal running time :   1 : 02 : 05",
        "",
        "",
        "",
        std::string(29, '*'),
        "",
        "",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Logbook, AnswersAndShares) {
    // Answer 10 prints as ':', the character after '9', which is what '0' plus the answer gives.
    EXPECT_EQ(answerCharacter(10), ':');
    EXPECT_EQ(answerCharacter(9), '9');
    EXPECT_EQ(answerCharacter(NONE), '-');
    EXPECT_EQ(answerCharacter(SEVERAL), '+');
    // 66.67 and 33.34 pass 100, and the undecided share comes out 0 rather than negative.
    EXPECT_EQ(undecidedShare(66.67f, 33.34f), 0.0f);
    EXPECT_EQ(undecidedShare(50.0f, 25.0f), 25.0f);

    const LogLayout two = logLayout(2, 4);  // M = 2: pairs separated by two blanks
    const Identification answers[] = {0, 1, 1, 1};
    std::vector<std::string> lines =
        logLines([&](TextStream& log) { writeTestLine(log, two, 3, answers, 75.0f, 25.0f, ' '); });
    // With two per category, the answers print as 01 and 11, then 75, 25 and 0 percent, then the
    // blank marker.
    EXPECT_EQ(lines[0], "  3. 01  11  =  75% 25%  0%  ");
}

// A layout made alone for fewer inputs than categories has no groups: a test line and a summary
// are still written without dividing by the empty group.
TEST(Logbook, FewerInputsThanCategories) {
    const LogLayout layout = logLayout(3, 2);
    // Two inputs over three categories leave 0 per category.
    EXPECT_EQ(layout.perCategory, 0);
    const Identification answers[] = {0, NONE};
    const int16_t tally[] = {1, 0};
    std::vector<std::string> lines = logLines([&](TextStream& log) {
        writeTestLine(log, layout, 1, answers, 50.0f, 0.0f, '*');
        writeSeriesSummary(log, layout, {tally, 1, 50.0f, 0.0f, 50.0f, "  0 : 00 : 01\n"});
    });
    // The answers print unseparated as 0 and -, and only this first line is checked.
    EXPECT_EQ(lines[0], "  1. 0-=  50%  0% 50% *");
}
