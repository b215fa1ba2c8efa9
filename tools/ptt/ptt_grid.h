// The grid of cells dorv-ptt builds patterns in from text art and images, the check that a set
// of them makes a pattern file the program reads, and their conversion to the program's
// `Pattern` records, which files/patterns encodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/patterns.h"

// One pattern as a grid of cells, row-major, 1 = set (black), 0 = clear.
struct CellGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;  // width * height entries
    std::string origin;          // where it came from, for messages ("a.txt line 12")
};

CellGrid makeCellGrid(int width, int height);
bool gridCell(const CellGrid& grid, int x, int y);
void setGridCell(CellGrid& grid, int x, int y, bool set);

// Empty when the patterns make a valid pattern file of at most `most` patterns, else one line
// saying why not (no patterns, too many, too wide or tall, sizes that differ).
std::string checkPatternSet(const std::vector<CellGrid>& patterns, int most = MAX_PATTERNS);

// The grids as pattern records: set cells set bits, every other bit (the padding) clear.
std::vector<Pattern> gridsAsPatterns(const std::vector<CellGrid>& grids);
