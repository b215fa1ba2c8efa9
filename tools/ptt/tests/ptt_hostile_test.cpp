// dorv-ptt against hostile input: the inputs the fuzz targets once found faults with
// (fuzz/regressions) as regular tests of the decoders, and pipes in place of files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ptt_files.h"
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

// A pipe nobody writes into, given as a source or a pattern file, or as the file to write
// with nobody reading it, is refused at once instead of holding the tool for ever.
TEST(PttHostileFiles, APipeIsRefusedAtOnce) {
    const std::filesystem::path fifo =
        std::filesystem::temp_directory_path() / ("dorv-ptt-pipe-" + std::to_string(getpid()));
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    std::string bytes, error;
    EXPECT_FALSE(readWholeFile(fifo.string(), 1000, bytes, error));
    EXPECT_EQ(error, fifo.string() + ": cannot open (not a file)");
    EXPECT_FALSE(saveBytes(fifo.string(), {1, 2, 3}, error));
    EXPECT_EQ(error.rfind(fifo.string() + ": cannot create", 0), 0u) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    std::filesystem::remove(fifo);
}
