// The confusion table of a recognition run: for each true category (input pattern i belongs to
// category i / (P / N), as the statistics count it), how often the net answered each category,
// none, or several.
#pragma once

#include <string>
#include <vector>

#include "engine/recognition.h"

struct ConfusionTable {
    int categories = 0;
    // The names of the categories (classes), when they have names; empty: their numbers.
    std::vector<std::string> names;
    // counts[category][answer]: answers 0 .. N-1 are the categories, N none, N+1 several.
    std::vector<std::vector<int>> counts;
};

// False when the patterns cannot be given categories (no category, or P not a multiple of N).
bool makeConfusionTable(const Identification* answers, int patterns, int categories,
                        ConfusionTable& table);
// The table as aligned text: a header line "true \ answer", the category numbers, "none",
// "several", then one line per category.
std::string confusionText(const ConfusionTable& table);
// The table as CSV: "category,0,1,...,none,several", then one row per category.
std::string confusionCsv(const ConfusionTable& table);
// Writes the CSV to `path` (saved safely, line feeds only); 0 on success, 1 after the file
// error message.
int writeConfusionCsv(const std::string& path, const ConfusionTable& table);
