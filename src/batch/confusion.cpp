/*
 * Builds and renders the confusion table of a recognition run. makeConfusionTable fills the counts
 * from a list of answers and takes each pattern's true category from its position. confusionText
 * and confusionCsv lay the same counts out under one header row built by answerNames.
 * writeConfusionCsv saves the CSV form.
 */
#include "batch/confusion.h"

#include <algorithm>
#include <cstdio>

#include "files/patterns.h"
#include "files/text_io.h"

namespace {

// With names present, c must index them; without names, category c reads as its number.
std::string categoryName(const ConfusionTable& table, int c) {
    return table.names.empty() ? std::to_string(c) : table.names[static_cast<size_t>(c)];
}

// The headers of the answer columns follow the N+2 columns of each counts row: every category in
// order, then none, then several.
std::vector<std::string> answerNames(const ConfusionTable& table) {
    std::vector<std::string> names;
    for (int c = 0; c < table.categories; ++c)
        names.push_back(categoryName(table, c));
    names.push_back("none");
    names.push_back("several");
    return names;
}

}  // namespace

bool makeConfusionTable(const Identification* answers, int patterns, int categories,
                        ConfusionTable& table) {
    if (categories <= 0 || patterns <= 0 || patterns % categories != 0) return false;
    // Patterns come in equal blocks, one block per category: with 12 patterns and 3 categories
    // perCategory is 4, so pattern 5 lands in row 1.
    const int perCategory = patterns / categories;
    table.categories = categories;
    table.counts.assign(static_cast<size_t>(categories),
                        std::vector<int>(static_cast<size_t>(categories) + 2, 0));
    for (int i = 0; i < patterns; ++i) {
        const Identification answer = answers[i];
        // With N = 3, answer 2 goes to column 2, NONE to column 3, and anything else to column 4.
        int column = categories + 1;  // several (and any answer outside the categories)
        if (answer == NONE) column = categories;
        if (answer >= 0 && answer < categories) column = answer;
        ++table.counts[static_cast<size_t>(i / perCategory)][static_cast<size_t>(column)];
    }
    return true;
}

std::string confusionText(const ConfusionTable& table) {
    const std::vector<std::string> names = answerNames(table);
    // All answer columns share one width: the longest answer name or count, so headers and numbers
    // right-align together.
    int width = 0;
    for (const std::string& name : names)
        width = std::max(width, static_cast<int>(name.size()));
    for (const std::vector<int>& row : table.counts) {
        for (int count : row)
            width = std::max(width, static_cast<int>(std::to_string(count).size()));
    }
    // The first column fits the corner label or the longest category name; the corner is
    // left-aligned and the row names right-aligned below it.
    const char* corner = "true \\ answer";
    int first = static_cast<int>(std::string(corner).size());
    for (const std::string& name : table.names)
        first = std::max(first, static_cast<int>(name.size()));
    std::string text;
    char cell[160];
    std::snprintf(cell, sizeof cell, "%-*s", first, corner);
    text += cell;
    for (const std::string& name : names) {
        std::snprintf(cell, sizeof cell, " %*s", width, name.c_str());
        text += cell;
    }
    text += "\n";
    for (int c = 0; c < table.categories; ++c) {
        std::snprintf(cell, sizeof cell, "%*s", first, categoryName(table, c).c_str());
        text += cell;
        for (int count : table.counts[static_cast<size_t>(c)]) {
            std::snprintf(cell, sizeof cell, " %*d", width, count);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

std::string confusionCsv(const ConfusionTable& table) {
    std::string text = "category";
    for (const std::string& name : answerNames(table))
        text += "," + name;
    text += "\n";
    for (int c = 0; c < table.categories; ++c) {
        text += categoryName(table, c);
        for (int count : table.counts[static_cast<size_t>(c)])
            text += "," + std::to_string(count);
        text += "\n";
    }
    return text;
}

int writeConfusionCsv(const std::string& path, const ConfusionTable& table) {
    SafeSave save;
    if (!beginSafeSave(save, path)) {
        reportFileError(FILE_CANNOT_OPEN, path);
        return 1;
    }
    save.stream.crlf = false;
    streamPrintf(save.stream, "%s", confusionCsv(table).c_str());
    // Failing to finish is reported as a write error, distinct from the open failure above; either
    // returns 1.
    if (!finishSafeSave(save)) {
        reportFileError(FILE_WRITE_ERROR, path);
        return 1;
    }
    return 0;
}
