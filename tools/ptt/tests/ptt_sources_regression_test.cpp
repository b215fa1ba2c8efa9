// Inputs the fuzz targets once found faults with (fuzz/regressions), as regular tests of the
// source decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ptt_sources.h"

// Text art whose first pattern is whole and whose next line holds a byte that is no cell: the
// source is refused and leaves the patterns collected before it as they were.
TEST(PttSourceRegressions, RefusedTextArtAddsNoPattern) {
    std::vector<CellGrid> patterns{makeCellGrid(3, 2)};
    std::string error;
    EXPECT_FALSE(readTextArt("a.txt", ".\n\n\x1a", patterns, error));
    EXPECT_EQ(patterns.size(), 1u);
    EXPECT_EQ(error,
              "a.txt line 3: byte 0x1A is not a cell (use # or X for a set cell, . or a "
              "blank for a clear one)");
}
