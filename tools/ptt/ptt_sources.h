// The sources dorv-ptt makes patterns from: text art, netpbm images (P1 to P6) and PNG images.
//
// Text art: one pattern after another, separated by blank lines. In a pattern line '#' or 'X'
// is a set cell and '.' or a blank a clear cell. Trailing blanks (and a carriage return) are
// dropped, so they never widen a pattern: a pattern is as wide as its longest line, and shorter
// lines are filled up with clear cells on the right. A clear column at the right edge must
// therefore be written with '.'. A line that is empty or holds only blanks ends a pattern; a
// line whose first character is ';' is a comment and is skipped.
//
// Images: every pixel is a cell. A pixel is dark when its grey level (0 black to 255 white,
// after scaling and, for colour, weighting red, green and blue 299 : 587 : 114; transparent
// parts count as white) is below the threshold; dark pixels are set cells unless `invert`.
// One image gives one pattern, or with a grid of COLS x ROWS equal parts, COLS * ROWS patterns
// taken row by row, left to right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ptt_grid.h"

constexpr int DEFAULT_THRESHOLD = 128;
constexpr int MAX_IMAGE_SIDE = 32768;        // larger images are refused before decoding
constexpr long MAX_IMAGE_PIXELS = 1L << 24;  // likewise
constexpr long MAX_SOURCE_BYTES = 1L << 28;  // larger source files are refused unread

struct ImageOptions {
    int gridColumns = 1;
    int gridRows = 1;
    int threshold = DEFAULT_THRESHOLD;  // grey levels below it are dark (1 to 255)
    bool invert = false;                // light pixels are the set cells
};

// An image as 8-bit grey levels, row-major.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
};

// Each reader appends the patterns of one source to `patterns`, or returns false with a
// one-line reason in `error` (naming the source).
bool readTextArt(const std::string& name, const std::string& text, std::vector<CellGrid>& patterns,
                 std::string& error);
bool decodeNetpbm(const std::string& name, const std::string& bytes, GreyImage& image,
                  std::string& error);
bool decodePng(const std::string& name, const std::string& bytes, GreyImage& image,
               std::string& error);
bool splitImage(const std::string& name, const GreyImage& image, const ImageOptions& options,
                std::vector<CellGrid>& patterns, std::string& error);

// Reads one source file of any of the kinds above (told apart by their first bytes).
bool readSource(const std::string& name, const ImageOptions& options,
                std::vector<CellGrid>& patterns, std::string& error);
