// Text art, the show report and pattern sheets.
#include "ptt_output.h"

#include <png.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Cells are read row by row, top to bottom, and any nonzero cell counts as set, so a 2 x 1 pattern
// whose first cell is set gives "#.\n".
std::string renderTextArt(const Pattern& pattern) {
    std::string text;
    for (int y = 0; y < pattern.height; ++y) {
        for (int x = 0; x < pattern.width; ++x)
            text += patternCell(pattern, x, y) != 0 ? '#' : '.';
        text += '\n';
    }
    return text;
}

// ---------------------------------------------------------------- show

static std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text is formatted into a 256-byte buffer, so vsnprintf cuts off anything past 255
// characters.
static std::string formatLine(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Before the header is read, only two messages are possible. After that, the switch picks the
// message from the fault code.
std::string describeFault(const DecodedPatternFile& decoded) {
    if (!decoded.headerRead) {
        return decoded.fault == PATTERN_FILE_NOT_PATTERN
                   ? "not a pattern file (it does not begin with \"ptt\")"
                   : "the file ends inside the header";
    }
    switch (decoded.fault) {
        case PATTERN_FILE_ACCEPTED:
            return "";
        case PATTERN_FILE_OVERSIZED:
            return "patterns are " + std::to_string(decoded.width) +
                   " cells wide; the program reads at most " + std::to_string(MAX_PATTERN_WIDTH);
        case PATTERN_FILE_TOO_MANY:
            return std::to_string(decoded.count) + " patterns; the program holds at most " +
                   std::to_string(MAX_PATTERNS);
        case PATTERN_FILE_CUT_SHORT:
            // Patterns are numbered from 0, so the size of the decoded list is the number of the
            // pattern being read when the file ended. For example, a count of 5 with 3 decoded
            // patterns reports pattern 3.
            if (static_cast<int>(decoded.patterns.size()) < decoded.count) {
                return "the file ends inside pattern " + std::to_string(decoded.patterns.size());
            }
            return "the file ends before its checksum";
        case PATTERN_FILE_BAD_CHECKSUM:
        case PATTERN_FILE_NOT_PATTERN:
            break;
    }
    // This is reached for a bad checksum, and also for a not-pattern fault once the header was
    // read.
    return formatLine("the checksum is wrong (stored %u, computed %u)", decoded.storedChecksum,
                      decoded.computedChecksum);
}

// The plural 's' is dropped only for a count of exactly 1. The bytes per pattern come from
// patternBytes for the header's width and height.
static std::string describeHeader(const std::string& name, const DecodedPatternFile& decoded) {
    const int bytesEach = patternBytes(decoded.width, decoded.height);
    return formatLine("; %s: %d pattern%s of %d x %d cells, %d bytes each\n", name.c_str(),
                      decoded.count, decoded.count == 1 ? "" : "s", decoded.width, decoded.height,
                      bytesEach);
}

// The checksum is reported only once the whole file was decoded. Any bytes after the checksum get
// a line of their own.
static std::string describeChecksum(const DecodedPatternFile& decoded) {
    if (!decoded.complete) return "";
    const bool right = decoded.storedChecksum == decoded.computedChecksum;
    std::string text = formatLine("; checksum %u stored, %u computed: %s\n", decoded.storedChecksum,
                                  decoded.computedChecksum, right ? "correct" : "WRONG");
    if (decoded.extraBytes > 0) {
        text += formatLine("; %zu byte%s after the checksum (never read)\n", decoded.extraBytes,
                           decoded.extraBytes == 1 ? "" : "s");
    }
    return text;
}

// Each decoded pattern follows a blank line and a ';' heading, even in a refused file. readTextArt
// skips ';' lines and ends a pattern at a blank line, so the report reads back as separate
// patterns.
std::string describePatternFile(const std::string& name, const DecodedPatternFile& decoded) {
    const std::string fault = describeFault(decoded);
    std::string text = describeHeader(name, decoded) + describeChecksum(decoded);
    text += fault.empty() ? "; the program reads this file\n"
                          : "; the program refuses this file: " + fault + "\n";
    for (size_t p = 0; p < decoded.patterns.size(); ++p) {
        text += formatLine("\n; pattern %zu\n", p);
        text += renderTextArt(decoded.patterns[p]);
    }
    return text;
}

// ---------------------------------------------------------------- pattern sheets

constexpr uint8_t SHEET_BACKGROUND = 160;  // border around and between patterns
// Clear cells are white and set cells are black, matching the 0-black, 255-white grey scale of
// GreyImage.
constexpr uint8_t SHEET_CLEAR = 255;
constexpr uint8_t SHEET_SET = 0;
constexpr uint8_t SHEET_GRID = 200;  // lines between cells
constexpr int SHEET_GRID_FROM = 4;   // cells of this size and more get grid lines

// This fills a side x side square from (left, top). The caller keeps the square inside the sheet.
static void fillBlock(GreyImage& sheet, int left, int top, int side, uint8_t grey) {
    for (int y = top; y < top + side; ++y) {
        std::fill_n(sheet.grey.begin() + static_cast<long>(y) * sheet.width + left, side, grey);
    }
}

// The grid lines overwrite the last row and the last column of the cell itself. With 8-pixel
// cells, a 7 x 7 block keeps the cell's colour and the line lies at offset 7.
static void drawCell(GreyImage& sheet, int left, int top, int cellPixels, bool set) {
    fillBlock(sheet, left, top, cellPixels, set ? SHEET_SET : SHEET_CLEAR);
    if (cellPixels < SHEET_GRID_FROM) return;
    for (int i = 0; i < cellPixels; ++i) {
        sheet.grey[static_cast<size_t>(top + cellPixels - 1) * sheet.width + left + i] = SHEET_GRID;
        sheet.grey[static_cast<size_t>(top + i) * sheet.width + left + cellPixels - 1] = SHEET_GRID;
    }
}

// Every pattern is laid out at the size of the first one. For example, 20 patterns of 16 x 16 at 8
// pixels per cell give gap 8, 10 columns, 2 rows and steps of 136, so the sheet is 1368 x 280.
bool renderPatternSheet(const std::vector<Pattern>& patterns, int cellPixels, GreyImage& sheet,
                        std::string& error) {
    if (patterns.empty()) {
        error = "no patterns to draw";
        return false;
    }
    const int gap = std::max(2, cellPixels);
    const int columns = std::min<int>(SHEET_COLUMNS, static_cast<int>(patterns.size()));
    const int rows = (static_cast<int>(patterns.size()) + columns - 1) / columns;
    const int stepX = patterns[0].width * cellPixels + gap;
    const int stepY = patterns[0].height * cellPixels + gap;
    const long width = static_cast<long>(columns) * stepX + gap;
    const long height = static_cast<long>(rows) * stepY + gap;
    // The size is checked in long arithmetic before any pixels are allocated.
    if (width > MAX_SHEET_SIDE || height > MAX_SHEET_SIDE) {
        error = "the sheet would be too large; choose a smaller --cell";
        return false;
    }
    sheet.width = static_cast<int>(width);
    sheet.height = static_cast<int>(height);
    sheet.grey.assign(static_cast<size_t>(width * height), SHEET_BACKGROUND);
    for (size_t p = 0; p < patterns.size(); ++p) {
        const int left = gap + static_cast<int>(p % columns) * stepX;
        const int top = gap + static_cast<int>(p / columns) * stepY;
        const Pattern& pattern = patterns[p];
        for (int y = 0; y < pattern.height; ++y) {
            for (int x = 0; x < pattern.width; ++x) {
                drawCell(sheet, left + x * cellPixels, top + y * cellPixels, cellPixels,
                         patternCell(pattern, x, y) != 0);
            }
        }
    }
    return true;
}

// The first write, with no buffer, only measures the encoded size. The second write fills the
// buffer, and the vector is then cut to the size that write reports.
bool encodePngImage(const GreyImage& image, std::vector<uint8_t>& bytes, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.grey.data(), 0, nullptr)) {
        error = std::string("cannot encode the PNG image (") + png.message + ")";
        return false;
    }
    bytes.resize(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.grey.data(), 0, nullptr)) {
        error = std::string("cannot encode the PNG image (") + png.message + ")";
        return false;
    }
    bytes.resize(size);
    return true;
}
