// Recognition scored by class: the classes of the output planes and the expected class of every
// input pattern (from label files, or from the positions when there are none), the one loop that
// recognises a list of patterns with the net as loaded, and the commands built on them:
// `evaluate` (any number of patterns, from several files, read a few at a time) and `recognize`
// with labels or per-pattern outputs.
#pragma once

#include <string>
#include <vector>

#include "engine/recognition.h"
#include "files/labels.h"
#include "files/patterns.h"

// What the net gave for one pattern.
struct PatternAnswer {
    Identification answer = NONE;  // the output plane, NONE or SEVERAL, as decide stored it
    float r = 0.0f;                // the last module's r the decision ended with
    std::vector<float> outputs;    // the last layer's outputs as the decision left them
};

// Recognises each pattern with the net, its definition and its parameters as they are, as
// RECOGNIZE does one pattern: every module computed, then the decision. `answers` gets one entry
// per pattern, in order (outputs filled only when `withOutputs`). The program's state (the input
// set, the current pattern and module, the identifications) is as it was afterwards. Patterns
// must have the input layer's width and at least its height.
void recognizeEach(const std::vector<Pattern>& patterns, bool withOutputs,
                   std::vector<PatternAnswer>& answers);

// The classes of a run: from the train labels, or, without them, one class per train pattern
// named by its number (the position rule).
struct RunClasses {
    bool labelled = false;
    std::string trainFile;        // the train pattern file as named
    std::string trainLabelsFile;  // the label file used (empty: none)
    ClassList classes;
};

// The classes of the train set (trainSet) of `trainFile`: the labels of `labelsOption` when not
// empty, else those beside the file when it has any. False after the message when a label file
// cannot be read or does not fit the train patterns.
bool trainClasses(const std::string& trainFile, const std::string& labelsOption, RunClasses& run);

// The expected class of each of `patterns` patterns of the input file `inputFile`: its labels
// (`labelsOption`, or the file beside it), else the position rule (pattern i of n is of the class
// of train pattern i / (n / P)), -1 each when n is no multiple of P. False after the message when
// labels cannot be read, do not fit, name an unknown class, or are given without train labels.
bool expectedClasses(const std::string& inputFile, const std::string& labelsOption, int patterns,
                     const RunClasses& run, std::vector<int>& expected, bool& labelled);

// The size checks of RECOGNIZE for input patterns of `width` x `height` cells from `file`: the
// program's message followed by the numbers. True when they fit the input layer and the train
// patterns.
bool inputPatternsFit(const std::string& file, int width, int height);

// The tally of a scored run.
struct ClassScore {
    int patterns = 0;   // patterns with an expected class
    int correct = 0;    // answers of the expected class
    int incorrect = 0;  // answers of another class
    int none = 0;       // no output active
    int several = 0;    // more than one output active
    // confusion[expected][answer class], the last two columns none and several.
    std::vector<std::vector<int>> confusion;

    explicit ClassScore(int classes = 0);
    void add(int expected, Identification answer, const RunClasses& run);
};

// "+ 12.5000" style percentage of a count: count x 100 / n in single precision as the
// statistics compute it, never "-0".
float percentOf(int count, int n);

// The text of a number with 9 significant digits (a float read back exactly), "0" for zeros of
// either sign.
std::string floatField(float value);

// A validation set of any size: pattern files with their expected classes, checked once, then
// recognised a few patterns at a time whenever a net is to be scored.
struct ValidationSet {
    RunClasses run;
    std::vector<std::string> files;
    std::vector<std::vector<int>> expected;  // per file, per pattern
    int patterns = 0;
};

// Checks the files of a validation set against the net and the train set now loaded: the
// train classes (`trainLabels`, or the labels beside `trainFile`), each file whole, its sizes,
// its labels (`labels[f]` when given, else beside it) or, without them, a count that is a
// multiple of the train patterns. The sizes are those RECOGNIZE checks, or with `againstNet`
// false (the nearest-neighbour baseline, which uses no net) the train patterns' width and
// height. False after the message.
bool prepareValidation(const std::string& trainFile, const std::string& trainLabels,
                       const std::vector<std::string>& files,
                       const std::vector<std::string>& labels, ValidationSet& set,
                       bool againstNet = true);
// Recognises every pattern of the set with the net as it is and scores it by class; false after
// the reading error when a file changed since it was checked.
bool scoreValidation(const ValidationSet& set, ClassScore& score);

// `dorv-batch evaluate`: `args` starts with "evaluate". With `--nearest` in place of `--net`
// the answers are those of the nearest-neighbour baseline: each pattern gets the class of the
// train pattern at the fewest differing cells (the first on a tie), scored as the net's are.
// The exit status.
int evaluateCommand(const std::vector<std::string>& args);

// `dorv-batch recognize` with labels or --outputs, after start-up, the net and the checks: one
// line per pattern, the Last figures by class, the confusion table and the outputs CSV as asked.
// `trainLabels` / `inputLabels` are the label options (empty: the files beside, if any). The exit
// status.
int recognizeByClass(const std::string& trainFile, const std::string& inputFile,
                     const std::string& trainLabels, const std::string& inputLabels,
                     const std::string& confusionPath, const std::string& outputsPath);

// True when recognize has something to score by class or to write per pattern: a label option,
// a label file beside either pattern file, or an outputs file.
bool recognizeNeedsClasses(const std::string& trainFile, const std::string& inputFile,
                           const std::string& trainLabels, const std::string& inputLabels,
                           const std::string& outputsPath);
