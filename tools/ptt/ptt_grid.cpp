// Cell grids, the check of a set of them and their conversion to pattern records.
#include "ptt_grid.h"

#include <algorithm>

// Every cell starts clear. The product is taken in size_t, so an 8x12 grid gets 96 zero entries.
CellGrid makeCellGrid(int width, int height) {
    CellGrid grid;
    grid.width = width;
    grid.height = height;
    grid.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return grid;
}

// Cells are stored row-major, so with width 8, cell (3, 2) is entry 2 * 8 + 3 = 19.
bool gridCell(const CellGrid& grid, int x, int y) {
    return grid.cells[static_cast<size_t>(y) * grid.width + x] != 0;
}

// Reads treat any nonzero byte as set, but writes store only 1 or 0.
void setGridCell(CellGrid& grid, int x, int y, bool set) {
    grid.cells[static_cast<size_t>(y) * grid.width + x] = set ? 1 : 0;
}

// ---------------------------------------------------------------- checking a set

static std::string describeSize(const CellGrid& grid) {
    return std::to_string(grid.width) + "x" + std::to_string(grid.height);
}

// Messages name a grid by its origin, or else by its zero-based position in the set, so the first
// unnamed grid is "pattern 0".
static std::string originOf(const CellGrid& grid, size_t index) {
    if (!grid.origin.empty()) return grid.origin;
    return "pattern " + std::to_string(index);
}

static std::string checkOnePattern(const CellGrid& grid, size_t index) {
    // The limits are tried in this order and only the first fault is reported; a 0x0 grid passes
    // both maxima and is caught by the empty check.
    if (grid.width > MAX_PATTERN_WIDTH) {
        return originOf(grid, index) + ": pattern is " + std::to_string(grid.width) +
               " cells wide; a pattern file allows at most " + std::to_string(MAX_PATTERN_WIDTH);
    }
    if (grid.height > MAX_PATTERN_HEIGHT) {
        return originOf(grid, index) + ": pattern is " + std::to_string(grid.height) +
               " cells tall; a pattern file allows at most " + std::to_string(MAX_PATTERN_HEIGHT);
    }
    if (grid.width < 1 || grid.height < 1) return originOf(grid, index) + ": empty pattern";
    return "";
}

std::string checkPatternSet(const std::vector<CellGrid>& patterns, int most) {
    // Faults come in a fixed order: an empty set, then each pattern's own limits, then a size
    // unlike the first pattern's, and only last a count above `most`. A set that is both too large
    // and mixed in size therefore reports the size.
    if (patterns.empty()) return "no patterns";
    for (size_t i = 0; i < patterns.size(); ++i) {
        std::string fault = checkOnePattern(patterns[i], i);
        if (!fault.empty()) return fault;
    }
    // Every grid is compared with the first, so an odd one is named against pattern 0, e.g.
    // "b.txt: pattern is 9x8 but a.txt is 8x8".
    const CellGrid& first = patterns.front();
    for (size_t i = 1; i < patterns.size(); ++i) {
        const CellGrid& grid = patterns[i];
        if (grid.width != first.width || grid.height != first.height) {
            return originOf(grid, i) + ": pattern is " + describeSize(grid) + " but " +
                   originOf(first, 0) + " is " + describeSize(first) +
                   "; all patterns of a file must have one size";
        }
    }
    if (patterns.size() > static_cast<size_t>(most)) {
        return std::to_string(patterns.size()) + " patterns; a pattern file holds at most " +
               std::to_string(most);
    }
    return "";
}

// ---------------------------------------------------------------- conversion

std::vector<Pattern> gridsAsPatterns(const std::vector<CellGrid>& grids) {
    // Each record is set up for its grid's size by initPattern and then zeroed in full, so bits
    // outside the grid's cells stay clear. Each set cell then ORs in the bit that patternCellBit
    // reports for it; a cell for which it returns false adds nothing.
    std::vector<Pattern> patterns(grids.size());
    for (size_t p = 0; p < grids.size(); ++p) {
        const CellGrid& grid = grids[p];
        Pattern& pattern = patterns[p];
        initPattern(pattern, grid.width, grid.height);
        std::fill(pattern.bits.begin(), pattern.bits.end(), 0);
        for (int y = 0; y < grid.height; ++y) {
            for (int x = 0; x < grid.width; ++x) {
                size_t byte = 0;
                uint8_t mask = 0;
                if (gridCell(grid, x, y) && patternCellBit(pattern, x, y, byte, mask)) {
                    pattern.bits[byte] |= mask;
                }
            }
        }
    }
    return patterns;
}
