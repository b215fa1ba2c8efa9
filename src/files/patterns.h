// Patterns and pattern files (.PTT): the `Pattern` and `PatternSet` records, the two global sets
// (train and input), the one decoder and encoder of the file format with the reader and writer
// built on them, and `reportFileError`, through which every file format of the program reports
// its failures. dorv-ptt makes and inspects pattern files with the same routines.
//
// File layout (all unsigned bytes): "ptt", W (at most 64), H, P (low byte first), then P
// patterns of floor(W*H/8)+1 bytes each, then the checksum, high byte first: the sum of every
// byte before it, reduced modulo 30000 after each pattern byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr int MAX_PATTERNS = 100;  // patterns a set can hold
// Patterns a file's 16-bit count can announce: dorv-batch reads such files a part at a time
// (evaluate, sweep --validate) and dorv-ptt writes them; a set of the window holds MAX_PATTERNS.
constexpr int MAX_PATTERN_FILE_COUNT = 65535;
constexpr int MAX_PATTERN_WIDTH = 64;    // widest pattern a file may declare
constexpr int MAX_PATTERN_HEIGHT = 255;  // H is one byte
constexpr int PATTERN_HEADER_BYTES = 7;  // "ptt", W, H, P low, P high
constexpr int PATTERN_CHECKSUM_BYTES = 2;
// The longest file the reader accepts: 100 patterns of 64 x 255 cells (any bytes after the
// checksum are never read).
constexpr size_t MAX_PATTERN_FILE_BYTES =
    PATTERN_HEADER_BYTES + MAX_PATTERNS * (MAX_PATTERN_WIDTH * MAX_PATTERN_HEIGHT / 8 + 1) +
    PATTERN_CHECKSUM_BYTES;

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

enum FileErrorKind : int16_t {
    FILE_WRITE_ERROR = 1,   // "%s file writing  error."
    FILE_READ_ERROR = 2,    // "%s file reading error."
    FILE_CANNOT_OPEN = 3,   // "I can't open %s file."
    FILE_NOT_PATTERN = 4,   // "%s file isn't a .ptt file!"
    FILE_BAD_CHECKSUM = 5,  // "The checksum is wrong in %s file."
    FILE_OVERSIZED_PATTERNS =
        6,  // "Oversized patterns. The size of the patterns is greater then 64."
};

// Why the reader refuses a pattern file: the file error kinds it reports, and a count beyond a
// set's records, which has a message of its own.
enum PatternFileFault : int16_t {
    PATTERN_FILE_ACCEPTED = 0,
    PATTERN_FILE_CUT_SHORT = FILE_READ_ERROR,          // the file ends before what it declares
    PATTERN_FILE_NOT_PATTERN = FILE_NOT_PATTERN,       // it does not begin with "ptt"
    PATTERN_FILE_BAD_CHECKSUM = FILE_BAD_CHECKSUM,     // the stored checksum differs
    PATTERN_FILE_OVERSIZED = FILE_OVERSIZED_PATTERNS,  // W is greater than 64
    PATTERN_FILE_TOO_MANY = 16,                        // P is greater than 100
};

// A pattern file image taken apart: what it declares, what it holds, and the reader's verdict.
struct DecodedPatternFile {
    PatternFileFault fault = PATTERN_FILE_ACCEPTED;  // the first fault in the reader's order
    bool headerRead = false;  // all seven header bytes are present and begin with "ptt"
    int width = 0;            // W, H and P as stored (valid when headerRead)
    int height = 0;
    int count = 0;
    // Every pattern present in full, in file order; beyond the reader's limits too (a width
    // over 64, more than 100 patterns), so that a tool can show what such a file holds.
    std::vector<Pattern> patterns;
    bool complete = false;          // every declared pattern and the checksum are present
    unsigned storedChecksum = 0;    // valid when complete
    unsigned computedChecksum = 0;  // likewise
    size_t extraBytes = 0;          // bytes after the checksum, which the reader never reads
};

// Takes apart the file image `bytes` exactly as the reader judges it.
DecodedPatternFile decodePatternFile(std::span<const uint8_t> bytes);

// Length of a file of `count` patterns of `width` x `height` cells, checksum included.
size_t patternFileBytes(int width, int height, int count);

// Decodes the seven header bytes at the start of `bytes`, checking them in file order as the
// reader meets them; false when the header is refused or not all there (the fault is then set).
// A count above MAX_PATTERNS is noted as PATTERN_FILE_TOO_MANY and the header still read.
bool decodePatternHeader(std::span<const uint8_t> bytes, DecodedPatternFile& decoded);

// The checksum of the bytes before it: the header bytes added, then each pattern byte added
// modulo 30000.
unsigned patternChecksum(std::span<const uint8_t> bytes);
// The same continued over `bytes` that stand at `offset` in the file, from the sum of the bytes
// before them: a file read a piece at a time gets the checksum of the whole.
unsigned continuePatternChecksum(unsigned sum, std::span<const uint8_t> bytes, size_t offset);

// The complete file image of `patterns`: all of one size (the first pattern's), at most 64 x
// 255 cells and at most 100 of them; each pattern contributes patternBytes() bytes of its bitmap
// (zeros where a bitmap is shorter).
std::vector<uint8_t> encodePatternFile(const std::vector<Pattern>& patterns);

// Reads the pattern file `fileName` (opened exactly as given) into `set`. Returns 0 on success,
// 1 on failure after reporting it; a failed read leaves the set exactly as it was.
int readPatternFile(PatternSet& set, const std::string& fileName);

// Writes `patterns` (see encodePatternFile) to `fileName` through the safe save. Returns 0 on
// success, 1 after reporting "I can't open" or the writing error; the previous file is then
// left as it was.
int writePatternFile(const std::string& fileName, const std::vector<Pattern>& patterns);

// Reads a pattern file named at start-up (or by dorv-batch): on success its name, in upper case,
// becomes the set's file name and the current pattern the first; on failure (after the reader's
// message) the set is empty. Returns the reader's result.
int loadStartupPatterns(PatternSet& set, const std::string& fileName);

// The message of `kind` for `fileName`; empty for a kind outside 1..6.
std::string fileErrorText(FileErrorKind kind, const std::string& fileName);
// Shows the message of `kind` in the error box (nothing for a kind outside 1..6).
void reportFileError(FileErrorKind kind, const std::string& fileName);
// Shows the reader's message for `fault` in the error box (nothing when it is accepted).
void reportPatternFileFault(PatternFileFault fault, const std::string& fileName);
