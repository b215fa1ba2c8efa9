// Patterns and pattern files (.PTT): the `Pattern` and `PatternSet` records, the two global sets
// (train and input), the reader, and `reportFileError`, through which every file format of the
// program reports its failures.
//
// File layout (all unsigned bytes): "ptt", W (at most 64), H, P (low byte first), then P
// patterns of floor(W*H/8)+1 bytes each, then the checksum, high byte first: the sum of every
// byte before it, reduced modulo 30000 after each pattern byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_PATTERNS = 100;      // patterns a set can hold
constexpr int MAX_PATTERN_WIDTH = 64;  // widest pattern a file may declare

// One binary image and its on-screen geometry. Cell (x, y) is bit y*width+x of `bits`: byte
// i/8, mask 0x80 >> (i%8); a set bit is a black (active) cell.
struct Pattern {
    int16_t width = 0;       // columns W, 1..64 (0 while the record holds no pattern)
    int16_t height = 0;      // rows H
    int16_t cellPixels = 5;  // side of one drawn cell in pixels
    int16_t originX = 0;     // screen position of the drawn grid, set by the drawing code
    int16_t originY = 0;
    int16_t gridGap = 1;        // width of the grid lines between drawn cells
    std::vector<uint8_t> bits;  // floor(width*height/8)+1 bytes
};

// Up to 100 patterns; the set owns their bitmaps. `count` patterns are in use.
struct PatternSet {
    std::array<Pattern, MAX_PATTERNS> patterns;
    int16_t count = 0;     // number of patterns in use, 0..100
    std::string fileName;  // the name shown in the panel's file field, empty before any load
};

extern PatternSet trainSet;  // the train patterns: one category per pattern
extern PatternSet inputSet;  // the input patterns to recognise

// Bytes of one stored pattern: floor(width*height/8)+1.
int patternBytes(int width, int height);

// Where cell (column, row) is in the bitmap: its byte and bit mask; false for a cell outside
// the pattern.
bool patternCellBit(const Pattern& pattern, int column, int row, size_t& byte, uint8_t& mask);
// 1 when the cell in `column`, `row` is set, else 0.
int patternCell(const Pattern& pattern, int column, int row);

// Sets the size and the drawing defaults and allocates the bitmap with every byte 0xA0.
// A memory shortage ends the program (exit code 1) after its message.
void initPattern(Pattern& pattern, int width, int height);

// Reads the pattern file `fileName` (opened exactly as given) into `set`. Returns 0 on success,
// 1 on failure after reporting it; a failed read leaves the set exactly as it was.
int readPatternFile(PatternSet& set, const std::string& fileName);

// Reads a pattern file named at start-up (or by dorv-batch): on success its name, in upper case,
// becomes the set's file name and the current pattern the first; on failure (after the reader's
// message) the set is empty. Returns the reader's result.
int loadStartupPatterns(PatternSet& set, const std::string& fileName);

enum FileErrorKind : int16_t {
    FILE_WRITE_ERROR = 1,   // "%s file writing  error."
    FILE_READ_ERROR = 2,    // "%s file reading error."
    FILE_CANNOT_OPEN = 3,   // "I can't open %s file."
    FILE_NOT_PATTERN = 4,   // "%s file isn't a .ptt file!"
    FILE_BAD_CHECKSUM = 5,  // "The checksum is wrong in %s file."
    FILE_OVERSIZED_PATTERNS =
        6,  // "Oversized patterns. The size of the patterns is greater then 64."
};

// The message of `kind` for `fileName`; empty for a kind outside 1..6.
std::string fileErrorText(FileErrorKind kind, const std::string& fileName);
// Shows the message of `kind` in the error box (nothing for a kind outside 1..6).
void reportFileError(FileErrorKind kind, const std::string& fileName);
