/*
 * Reads label files of one class name per line into names and their line numbers, and turns them
 * into classes. readLabelFile loads a file under a size cap and hands the text to parseLabels,
 * which checks each name with classNameFault and stops at the first fault. Every function here
 * reports a problem as message text and returns an empty string on success. classesOf numbers the
 * train labels' classes in first-seen order, inputClasses maps each input label onto those
 * numbers, and checkLabelCount compares a label count with a pattern count.
 */
#include "files/labels.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "files/patterns.h"
#include "files/text_io.h"

namespace {

// A pattern file holds at most 65535 patterns; a label file of that many of the longest names
// with comments stays well below this.
constexpr size_t MAX_LABEL_FILE_BYTES = size_t{64} << 20;

// '\n' is not a blank because parseLabels has already split the text into lines on it; a '\r' left
// by CRLF endings is trimmed as a blank.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Line numbers are 1-based, counted by parseLabels.
std::string where(const std::string& fileName, int line) {
    return "line " + std::to_string(line) + " of " + fileName + ": ";
}

// The first character of `name` a class name may not hold, or 0.
char badCharacter(std::string_view name) {
    // The first offending byte in the name is returned: control bytes, DEL, comma, double quote or
    // '#'.
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ',' || c == '"' || c == '#') return c;
    }
    return 0;
}

// Printable characters are shown quoted; control bytes and DEL are shown as hex, so byte 1 reads
// "byte 0x01". Bytes of 0x80 and above count as printable and are quoted raw.
std::string shown(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) return std::string("'") + c + "'";
    char code[16];
    std::snprintf(code, sizeof code, "byte 0x%02X", u);
    return code;
}

}  // namespace

// The checks run in a fixed order: empty, then blanks, then bad characters, then length. A name
// holding a blank is therefore reported as several names before any other fault. The length counts
// bytes, not characters.
std::string classNameFault(std::string_view name) {
    if (name.empty()) return "an empty class name";
    for (char c : name) {
        if (blank(c)) {
            return "'" + std::string(name) +
                   "' is more than one class name (one name per line, without blanks)";
        }
    }
    if (const char c = badCharacter(name); c != 0) return "a class name may not hold " + shown(c);
    if (name.size() > MAX_CLASS_NAME_BYTES) {
        return "a class name of " + std::to_string(name.size()) + " bytes (at most " +
               std::to_string(MAX_CLASS_NAME_BYTES) + ")";
    }
    return "";
}

// `labels` is reset first, so after a fault it holds the names read before the faulty line.
std::string parseLabels(std::string_view text, const std::string& fileName, LabelFile& labels) {
    labels = LabelFile{};
    labels.fileName = fileName;
    int lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // On the last line without a newline, `at` ends one past the text and the loop stops. Text
        // ending in '\n' adds no empty line.
        at = end + 1;
        ++lineNumber;
        const size_t hash = line.find('#');
        // The comment is cut before trimming, so "cat   # tabby" yields "cat".
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        while (!line.empty() && blank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && blank(line.back()))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (const std::string fault = classNameFault(line); !fault.empty())
            return where(fileName, lineNumber) + fault;
        labels.names.emplace_back(line);
        labels.lines.push_back(lineNumber);
    }
    return "";
}

std::string readLabelFile(const std::string& fileName, LabelFile& labels) {
    std::FILE* file = openFileForReading(fileName);
    if (file == nullptr) return fileErrorText(FILE_CANNOT_OPEN, fileName);
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        // The cap is checked after each append, so at most one buffer beyond the cap is read
        // before the file is refused.
        if (text.size() > MAX_LABEL_FILE_BYTES) {
            std::fclose(file);
            return fileName + " is longer than a label file can be (" +
                   std::to_string(MAX_LABEL_FILE_BYTES) + " bytes)";
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return fileErrorText(FILE_READ_ERROR, fileName);
    return parseLabels(text, fileName, labels);
}

// The lowercase extension is tried first. If neither file exists, the lowercase path is returned
// so that a later error names it; "DIGITS.PAT" yields "DIGITS.labels".
std::string labelsBeside(const std::string& patternFile) {
    std::filesystem::path path(patternFile);
    path.replace_extension(".labels");
    if (labelFileExists(path.string())) return path.string();
    std::filesystem::path upper(patternFile);
    upper.replace_extension(".LABELS");
    return labelFileExists(upper.string()) ? upper.string() : path.string();
}

bool labelFileExists(const std::string& fileName) {
    std::error_code error;
    // The error_code overload makes an unreadable path yield false instead of throwing.
    return std::filesystem::exists(fileName, error);
}

// When there are more labels than patterns, the message points at the line of the first extra
// label; with 10 patterns and 12 labels, that is labels.lines[10], reported as "label 11". When
// there are fewer labels, no line is named.
std::string checkLabelCount(const LabelFile& labels, int patterns, const std::string& patternFile) {
    const int count = static_cast<int>(labels.names.size());
    if (count == patterns) return "";
    if (count > patterns) {
        return where(labels.fileName, labels.lines[static_cast<size_t>(patterns)]) + "label " +
               std::to_string(patterns + 1) + ", but " + patternFile + " holds " +
               std::to_string(patterns) + " patterns (" + labels.fileName + " has " +
               std::to_string(count) + " labels)";
    }
    return labels.fileName + " has " + std::to_string(count) + " labels, but " + patternFile +
           " holds " + std::to_string(patterns) + " patterns";
}

int ClassList::classOf(const std::string& name) const {
    for (size_t c = 0; c < names.size(); ++c) {
        if (names[c] == name) return static_cast<int>(c);
    }
    return -1;
}

// emplace keeps an existing entry, so a repeated name reuses its first number. For example, train
// labels "a b a" give the names {a, b} and ofTrain {0, 1, 0}.
ClassList classesOf(const LabelFile& trainLabels) {
    ClassList classes;
    std::map<std::string, int> index;
    for (const std::string& name : trainLabels.names) {
        const auto [it, added] = index.emplace(name, static_cast<int>(classes.names.size()));
        if (added) classes.names.push_back(name);
        classes.ofTrain.push_back(it->second);
    }
    return classes;
}

// The first unknown input class stops the mapping, leaving `expected` partly filled. The message
// lists at most 20 known classes and adds "..." when there are more.
std::string inputClasses(const LabelFile& inputLabels, const ClassList& classes,
                         std::vector<int>& expected) {
    std::map<std::string, int> index;
    for (int c = 0; c < classes.count(); ++c)
        index.emplace(classes.names[static_cast<size_t>(c)], c);
    expected.clear();
    for (size_t i = 0; i < inputLabels.names.size(); ++i) {
        const auto it = index.find(inputLabels.names[i]);
        if (it == index.end()) {
            std::string known;
            for (int c = 0; c < classes.count() && c < 20; ++c)
                known += (c == 0 ? "" : " ") + classes.names[static_cast<size_t>(c)];
            if (classes.count() > 20) known += " ...";
            return where(inputLabels.fileName, inputLabels.lines[i]) + "class '" +
                   inputLabels.names[i] + "' is not among the " + std::to_string(classes.count()) +
                   " classes of the train labels (" + known + ")";
        }
        expected.push_back(it->second);
    }
    return "";
}
