// Label files: the class of every pattern of a pattern file, one class name per line in pattern
// order. A label file lies beside its pattern file (the same name with the extension `.labels`)
// or is named on the command line. `#` starts a comment that runs to the end of the line; lines
// holding nothing but blanks and a comment are skipped. A class name is one word: printable
// characters without blanks, commas, quotes or '#' (so that it can stand in a CSV field and read
// back), at most 64 bytes.
//
// With train labels, each output plane belongs to the class of its train pattern; with input
// labels, each input pattern's expected class is its label. Without labels nothing of this is
// used and every figure follows the position rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr size_t MAX_CLASS_NAME_BYTES = 64;

struct LabelFile {
    std::string fileName;            // as given (the messages name it)
    std::vector<std::string> names;  // the label of pattern i
    std::vector<int> lines;          // the line (from 1) each label stands on
};

// Why `name` cannot be a class name (blanks, commas, quotes or control characters, or more than
// MAX_CLASS_NAME_BYTES bytes); empty when it can.
std::string classNameFault(std::string_view name);

// Takes apart the text of a label file named `fileName`. An empty string when it is sound, else
// the message, which names the file and the line.
std::string parseLabels(std::string_view text, const std::string& fileName, LabelFile& labels);

// Reads the label file `fileName` (opened exactly as given). An empty string when it was read,
// else the message: "I can't open ..." when it cannot be opened, the file reading error, or the
// fault of its text.
std::string readLabelFile(const std::string& fileName, LabelFile& labels);

// The label file beside a pattern file: its name with the extension replaced by ".labels" (or
// added when it has none); when no such file exists but one ending in ".LABELS" does, that one.
std::string labelsBeside(const std::string& patternFile);
// True when `fileName` names something that exists (a label file beside a pattern file is used
// when it exists, and then must be readable).
bool labelFileExists(const std::string& fileName);

// The label count against the patterns of `patternFile`: empty when they agree, else the message
// with both numbers.
std::string checkLabelCount(const LabelFile& labels, int patterns, const std::string& patternFile);

// The classes of a run: the distinct train labels in the order of their first appearance.
struct ClassList {
    std::vector<std::string> names;
    std::vector<int> ofTrain;  // the class of train pattern j (and so of output plane j)

    int classOf(const std::string& name) const;  // -1 for a name that is no class
    int count() const { return static_cast<int>(names.size()); }
};

ClassList classesOf(const LabelFile& trainLabels);

// The class of every input label, checked against the train classes. An empty string when every
// label is a class, else the message with the line of the first unknown one.
std::string inputClasses(const LabelFile& inputLabels, const ClassList& classes,
                         std::vector<int>& expected);
