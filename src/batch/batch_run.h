// The start-up and the Tester series as dorv-batch runs them, shared by its commands: `test`
// runs one series, `sweep` one series per point of its grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The files of a start-up; an empty name is a file not given.
struct StartFiles {
    std::string ndf;    // net definition (the default structure when empty)
    std::string train;  // train patterns
    std::string input;  // input patterns
};

// Start-up as the interactive program does it: the seed first (the clock seed without one), the
// start values, then the input file, the train file and the net definition in that order. False
// when a file failed, after its message.
bool startEngine(const StartFiles& files, std::optional<uint32_t> seed);

// Operating/Tester, then TEST with `tests` tests of `epochs` epochs: the checks, then the series
// appending to `logName` and writing every new best net to `netName`. 0 when the series ran and
// every file operation succeeded; 1 after the message of a refused check or a failed file.
int runBatchSeries(int tests, int epochs, const std::string& logName, const std::string& netName);

// The output-cells check of the runs with its numbers: true when the last layer of the net
// (from `netName`, a definition or net file) has one plane per train pattern of `trainName`;
// otherwise false after the program's message followed by both numbers.
bool outputCellsMatch(const std::string& netName, const std::string& trainName);
// The size check of TRAIN with its numbers: true when the input layer has the train patterns'
// size; otherwise false after the program's message followed by both sizes.
bool trainSizesMatch(const std::string& netName, const std::string& trainName);
