// Pattern file encoding, checksum and the diagnosing decoder (layout in ptt_format.h).
#include "ptt_format.h"

#include <cstdio>

// Multiplies in size_t so that a large width times height cannot overflow int; every cell starts
// clear.
CellGrid makeCellGrid(int width, int height) {
    CellGrid grid;
    grid.width = width;
    grid.height = height;
    grid.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return grid;
}

// Row-major index y * width + x; the caller keeps x in [0, width) and y in [0, height), as the
// index is not checked.
bool gridCell(const CellGrid& grid, int x, int y) {
    return grid.cells[static_cast<size_t>(y) * grid.width + x] != 0;
}

void setGridCell(CellGrid& grid, int x, int y, bool set) {
    grid.cells[static_cast<size_t>(y) * grid.width + x] = set ? 1 : 0;
}

// Always floor plus one, so an exact multiple of eight still gets a spare byte: 8 x 2 = 16 cells
// gives 3 bytes, 3 x 3 = 9 cells gives 2.
int pttPatternBytes(int width, int height) {
    return width * height / 8 + 1;
}

// Cell i goes to byte i / 8 under mask 0x80 >> (i % 8); cell 10 sets 0x20 in byte 1. The bytes
// start at zero, so unused bits stay zero.
std::vector<uint8_t> packPattern(const CellGrid& grid) {
    std::vector<uint8_t> bytes(pttPatternBytes(grid.width, grid.height), 0);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (grid.cells[i] != 0) bytes[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    }
    return bytes;
}

// Reads the same bit order as packPattern; `bytes` must hold at least pttPatternBytes(width,
// height) bytes.
CellGrid unpackPattern(const uint8_t* bytes, int width, int height) {
    CellGrid grid = makeCellGrid(width, height);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        grid.cells[i] = (bytes[i / 8] & (0x80u >> (i % 8))) != 0 ? 1 : 0;
    }
    return grid;
}

// Stops at `count` or at the end of the image, whichever comes first. Seven header bytes sum to at
// most 1785, below the modulus, so the result is always below 30000.
unsigned pttChecksum(const std::vector<uint8_t>& file, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count && i < file.size(); ++i) {
        sum += file[i];
        // The header is added as it is; from the first pattern byte on, the sum is reduced
        // after every byte.
        if (i >= PTT_HEADER_BYTES) sum %= PTT_CHECKSUM_MODULUS;
    }
    return sum;
}

// ---------------------------------------------------------------- checking a set

static std::string describeSize(const CellGrid& grid) {
    return std::to_string(grid.width) + "x" + std::to_string(grid.height);
}

// Falls back to the zero-based position in the set when the grid carries no origin.
static std::string originOf(const CellGrid& grid, size_t index) {
    if (!grid.origin.empty()) return grid.origin;
    return "pattern " + std::to_string(index);
}

// Width is checked before height and both before emptiness, so a 70 x 0 grid is reported as too
// wide.
static std::string checkOnePattern(const CellGrid& grid, size_t index) {
    if (grid.width > PTT_MAX_WIDTH) {
        return originOf(grid, index) + ": pattern is " + std::to_string(grid.width) +
               " cells wide; a pattern file allows at most " + std::to_string(PTT_MAX_WIDTH);
    }
    if (grid.height > PTT_MAX_HEIGHT) {
        return originOf(grid, index) + ": pattern is " + std::to_string(grid.height) +
               " cells tall; a pattern file allows at most " + std::to_string(PTT_MAX_HEIGHT);
    }
    if (grid.width < 1 || grid.height < 1) return originOf(grid, index) + ": empty pattern";
    return "";
}

// Checks run in a fixed order (no patterns, each pattern's limits, sizes against the first, then
// the count), and only the first fault is returned; 101 patterns of mixed sizes report the size.
std::string checkPatternSet(const std::vector<CellGrid>& patterns) {
    if (patterns.empty()) return "no patterns";
    for (size_t i = 0; i < patterns.size(); ++i) {
        std::string fault = checkOnePattern(patterns[i], i);
        if (!fault.empty()) return fault;
    }
    const CellGrid& first = patterns.front();
    for (size_t i = 1; i < patterns.size(); ++i) {
        const CellGrid& grid = patterns[i];
        if (grid.width != first.width || grid.height != first.height) {
            return originOf(grid, i) + ": pattern is " + describeSize(grid) + " but " +
                   originOf(first, 0) + " is " + describeSize(first) +
                   "; all patterns of a file must have one size";
        }
    }
    if (patterns.size() > PTT_MAX_PATTERNS) {
        return std::to_string(patterns.size()) + " patterns; a pattern file holds at most " +
               std::to_string(PTT_MAX_PATTERNS);
    }
    return "";
}

// ---------------------------------------------------------------- encoding

std::vector<uint8_t> encodePatternFile(const std::vector<CellGrid>& patterns) {
    // Width and height become single bytes, which holds for a set checkPatternSet accepted; the
    // count is stored low byte first, so 300 becomes 44, 1.
    const int width = patterns.empty() ? 0 : patterns.front().width;
    const int height = patterns.empty() ? 0 : patterns.front().height;
    const size_t count = patterns.size();
    std::vector<uint8_t> file = {'p',
                                 't',
                                 't',
                                 static_cast<uint8_t>(width),
                                 static_cast<uint8_t>(height),
                                 static_cast<uint8_t>(count & 0xFF),
                                 static_cast<uint8_t>(count >> 8)};
    for (const CellGrid& grid : patterns) {
        std::vector<uint8_t> bytes = packPattern(grid);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    // The sum covers the header and every pattern byte; being below 30000, its high byte sum / 256
    // is at most 117.
    const unsigned sum = pttChecksum(file, file.size());
    file.push_back(static_cast<uint8_t>(sum / 256));
    file.push_back(static_cast<uint8_t>(sum % 256));
    return file;
}

// ---------------------------------------------------------------- decoding

static void noteFault(DecodedPatternFile& decoded, const std::string& fault) {
    // Only the first fault is kept, so a later check cannot replace the earliest reason.
    if (decoded.fault.empty()) decoded.fault = fault;
}

// Returns false only when the header cannot be read; an oversized width or count is recorded as a
// fault but decoding goes on so the patterns can still be shown.
static bool decodeHeader(const std::vector<uint8_t>& file, DecodedPatternFile& decoded) {
    static const char MAGIC[3] = {'p', 't', 't'};
    for (size_t i = 0; i < 3; ++i) {
        if (i >= file.size()) {
            noteFault(decoded, "the file ends inside the header");
            return false;
        }
        if (file[i] != static_cast<uint8_t>(MAGIC[i])) {
            noteFault(decoded, "not a pattern file (it does not begin with \"ptt\")");
            return false;
        }
    }
    if (file.size() < PTT_HEADER_BYTES) {
        noteFault(decoded, "the file ends inside the header");
        return false;
    }
    decoded.headerRead = true;
    decoded.width = file[3];
    decoded.height = file[4];
    // Low byte first: bytes 100, 0 give 100 patterns.
    decoded.count = file[5] + 256 * file[6];
    if (decoded.width > PTT_MAX_WIDTH) {
        noteFault(decoded, "patterns are " + std::to_string(decoded.width) +
                               " cells wide; the program reads at most " +
                               std::to_string(PTT_MAX_WIDTH));
    }
    if (decoded.count > PTT_MAX_PATTERNS) {
        noteFault(decoded, std::to_string(decoded.count) + " patterns; the program holds at most " +
                               std::to_string(PTT_MAX_PATTERNS));
    }
    return true;
}

DecodedPatternFile decodePatternFile(const std::vector<uint8_t>& file) {
    DecodedPatternFile decoded;
    if (!decodeHeader(file, decoded)) return decoded;
    const size_t bytesEach = pttPatternBytes(decoded.width, decoded.height);
    size_t offset = PTT_HEADER_BYTES;
    for (int p = 0; p < decoded.count; ++p) {
        // offset never passes file.size(): it starts at 7, which the header check guaranteed, and
        // advances only after bytesEach bytes were found, so the subtraction cannot wrap.
        if (file.size() - offset < bytesEach) {
            noteFault(decoded, "the file ends inside pattern " + std::to_string(p));
            return decoded;
        }
        decoded.patterns.push_back(unpackPattern(&file[offset], decoded.width, decoded.height));
        offset += bytesEach;
    }
    if (file.size() - offset < PTT_CHECKSUM_BYTES) {
        noteFault(decoded, "the file ends before its checksum");
        return decoded;
    }
    // Set before the checksum is compared, so a file with a wrong checksum is still complete.
    decoded.complete = true;
    decoded.storedChecksum = file[offset] * 256u + file[offset + 1];
    // Computed over every byte before the stored checksum, not including it.
    decoded.computedChecksum = pttChecksum(file, offset);
    // Bytes after the checksum are counted but never make a fault.
    decoded.extraBytes = file.size() - offset - PTT_CHECKSUM_BYTES;
    if (decoded.storedChecksum != decoded.computedChecksum) {
        char text[80];
        std::snprintf(text, sizeof text, "the checksum is wrong (stored %u, computed %u)",
                      decoded.storedChecksum, decoded.computedChecksum);
        noteFault(decoded, text);
    }
    return decoded;
}
