// The logbook (.LOG): the Tester's human-readable report, appended to and never read back. A
// series appends a header (names, structure and parameters, category header), one line per
// finished test, and a summary. Line ends are written as carriage return plus line feed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/recognition.h"
#include "files/text_io.h"

// Where printNetStructure writes: standard output, except while a series header points it at
// the logbook.
extern TextStream structurePrintout;

// The column layout of a series with `categories` train patterns and `inputs` input patterns.
struct LogLayout {
    int categories;   // N: train patterns, one category each
    int inputs;       // P: input patterns, a multiple of N
    int perCategory;  // M = P / N: the input file holds category 0's M patterns first, and so on
    int width;        // W = max(M, 3): columns of one category, less one
    int rule;         // R = (W + 1) * N + 19: length of the rules
};
LogLayout logLayout(int categories, int inputs);

// Opens the logbook for appending (CR+LF line ends); false when it cannot be opened.
bool openLogbook(TextStream& log, const std::string& fileName);
// Closes it; false when a write or the close failed.
bool closeLogbook(TextStream& log);

// The structure table of the current net definition.
void printNetStructure();
// `ch` n times (nothing when n <= 0), then k line feeds.
void writeRepeated(TextStream& out, int n, char ch, int k);
// The rule, the category numbers (with the "+ - ?" heading when asked) and the rule again.
void writeCategoryHeader(TextStream& out, const LogLayout& layout, bool heading);

// The block that opens a series: the three names, the structure, the category header.
void writeSeriesHeader(TextStream& out, const LogLayout& layout, const std::string& netName,
                       const std::string& trainName, const std::string& inputName);
// One finished test: its number, the answer for every input pattern, Last + and - with the
// undecided share, and the mark.
void writeTestLine(TextStream& out, const LogLayout& layout, int testNumber,
                   const Identification* answers, float lastCorrect, float lastIncorrect,
                   char mark);
// Figures of the summary after `tests` finished tests (at least one).
struct SeriesSummary {
    const int16_t* tally;    // per input pattern: tests in which it was recognised correctly
    int tests;               // T
    float averageCorrect;    // Average +
    float averageIncorrect;  // Average -
    float bestCorrect;       // Best +
    std::string duration;    // the duration text, with its line feed
};
void writeSeriesSummary(TextStream& out, const LogLayout& layout, const SeriesSummary& summary);

// The answer character of an identification: '+' several, '-' none, else '0' + category.
char answerCharacter(Identification id);
// 100 - correct - incorrect, never below 0.
float undecidedShare(float correct, float incorrect);
