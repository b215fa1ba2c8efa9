// The Tester's series of automatic tests: TEST's checks, then tests that each initialise and
// train the whole net and recognise the whole input file, with a logbook line per test, the
// best net saved, and a summary at the end. Used by the Tester screen and by dorv-batch.
#pragma once

#include <cstdint>
#include <string>

extern const char* const NOT_DIVISIBLE_MESSAGE;

// 1 when the input layer, the train patterns and the input patterns have one size; otherwise 0
// after the first failing size message.
int checkTesterSizes();
// TEST's checks: the keyboard flushed, then the output-cell, size and divisibility checks. 0 when
// a series may run; 1 after the first refusal's message.
int checkTestCommand();
// TEST: the checks, then (statistics valid) the series with the Tester's file names. 0 when the
// series ran, 1 when a check refused it.
int testCommand();
// The series with the Tester's '.LOG file' and '.NET file'.
void runTests();
// The series appending to `logName` and writing every new best net to `netName` (which the
// logbook also names as the network). 0 when every file operation succeeded (a series the user
// cancelled included); 1 when a logbook or net file failed, after its message.
int runTestSeries(const std::string& logName, const std::string& netName);

// The estimated seconds of a series of `tests` tests after the first took
// `firstTestHundredths`: hundredths x tests / 100 + 1 (at most the largest 32-bit figure).
int32_t seriesEstimateSeconds(int32_t firstTestHundredths, int tests);

// The mark of a test: '*' for a new best (more correct, or as many correct and fewer wrong),
// '=' when as good as the best, ' ' when worse.
char testMark(float lastCorrect, float lastIncorrect, float bestCorrect, float bestIncorrect);
