// The pattern file (.PTT) as dorv-ptt writes and inspects it: cell grids, the packed bitmaps,
// the checksum, and a diagnosing decoder that says why the program would refuse a file.
//
// Layout: "ptt", W, H, P (low byte first), P packed bitmaps of W * H / 8 + 1 bytes each (cell
// (x, y) is bit y * W + x, the first cell of a byte its most significant bit, unused bits zero),
// then the checksum, high byte first: the header bytes summed, then each pattern byte added
// modulo 30000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int PTT_MAX_WIDTH = 64;      // the program refuses wider patterns
constexpr int PTT_MAX_HEIGHT = 255;    // H is one byte
constexpr int PTT_MAX_PATTERNS = 100;  // a pattern set holds at most 100 patterns
constexpr int PTT_HEADER_BYTES = 7;    // "ptt", W, H, P low, P high
constexpr int PTT_CHECKSUM_BYTES = 2;  // high byte first
constexpr unsigned PTT_CHECKSUM_MODULUS = 30000;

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

// Bytes one pattern takes in the file: floor(W * H / 8) + 1.
int pttPatternBytes(int width, int height);
std::vector<uint8_t> packPattern(const CellGrid& grid);
CellGrid unpackPattern(const uint8_t* bytes, int width, int height);

// The checksum of the first `count` bytes of a file image, computed the way the program does.
unsigned pttChecksum(const std::vector<uint8_t>& file, size_t count);

// Empty when the patterns make a valid pattern file, else one line saying why not (no
// patterns, too many, too wide or tall, sizes that differ).
std::string checkPatternSet(const std::vector<CellGrid>& patterns);

// The complete file image of a valid pattern set (see checkPatternSet).
std::vector<uint8_t> encodePatternFile(const std::vector<CellGrid>& patterns);

// What a pattern file holds and whether the program accepts it.
struct DecodedPatternFile {
    bool headerRead = false;  // the seven header bytes were present and began with "ptt"
    int width = 0;
    int height = 0;
    int count = 0;                   // P as stored
    std::vector<CellGrid> patterns;  // every pattern present in full
    bool complete = false;           // all patterns and the checksum were present
    unsigned storedChecksum = 0;
    unsigned computedChecksum = 0;
    size_t extraBytes = 0;  // bytes after the checksum (the program never reads them)
    std::string fault;      // empty when the program reads the file without complaint
};

DecodedPatternFile decodePatternFile(const std::vector<uint8_t>& file);
