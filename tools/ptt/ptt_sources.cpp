// Reading text art, netpbm and PNG sources into cell grids (the rules are in ptt_sources.h).
#include "ptt_sources.h"

#include "ptt_files.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

// ---------------------------------------------------------------- text art

// Text art being collected: the rows of the current pattern and where it began.
struct ArtCollector {
    // These are the rows of the current pattern with their line ends already stripped. firstLine
    // is the 1-based line number of the first row.
    std::vector<std::string> rows;
    int firstLine = 0;
};

static bool isClearChar(char c) {
    return c == '.' || c == ' ';
}
static bool isSetChar(char c) {
    return c == '#' || c == 'X';
}

// Trailing spaces, tabs and '\r' are removed, so CRLF files and trailing blanks neither widen a
// pattern nor count as cells. For example, "#.# \r" becomes "#.#".
static std::string stripLineEnd(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) {
        --end;
    }
    return line.substr(0, end);
}

// The grid is as wide as the longest row, and cells past the end of a shorter row stay as
// makeCellGrid made them. Rows "#" and "###" give a 3 x 2 grid. The rows are cleared so the next
// pattern starts afresh.
static void finishArtPattern(const std::string& name, ArtCollector& art,
                             std::vector<CellGrid>& patterns) {
    if (art.rows.empty()) return;
    size_t width = 0;
    for (const std::string& row : art.rows)
        width = std::max(width, row.size());
    CellGrid grid = makeCellGrid(static_cast<int>(width), static_cast<int>(art.rows.size()));
    for (size_t y = 0; y < art.rows.size(); ++y) {
        for (size_t x = 0; x < art.rows[y].size(); ++x) {
            setGridCell(grid, static_cast<int>(x), static_cast<int>(y), isSetChar(art.rows[y][x]));
        }
    }
    grid.origin = name + " line " + std::to_string(art.firstLine);
    patterns.push_back(std::move(grid));
    art.rows.clear();
}

// A tab is named, a printable character is quoted, and any other byte is shown in hex, so the
// error line stays readable.
static std::string describeChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\t') return "a tab";
    if (std::isprint(u)) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", u);
    return text;
}

// A blank line after stripping ends a pattern, and a line of only spaces counts as blank. Leading
// spaces in a non-empty row are clear cells.
bool readTextArt(const std::string& name, const std::string& text, std::vector<CellGrid>& patterns,
                 std::string& error) {
    const size_t before = patterns.size();
    std::istringstream lines(text);
    std::string line;
    ArtCollector art;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Only a ';' in the first column makes a comment line. Such a line does not end the
        // pattern being collected, and a ';' anywhere else fails as a bad cell.
        if (!line.empty() && line[0] == ';') continue;
        const std::string row = stripLineEnd(line);
        if (row.empty()) {
            finishArtPattern(name, art, patterns);
            continue;
        }
        for (char c : row) {
            if (!isSetChar(c) && !isClearChar(c)) {
                error = name + " line " + std::to_string(lineNumber) + ": " + describeChar(c) +
                        " is not a cell (use # or X for a set cell, . or a blank for a clear one)";
                // A refused source adds nothing, not even the patterns before the bad line.
                patterns.erase(patterns.begin() + static_cast<std::ptrdiff_t>(before),
                               patterns.end());
                return false;
            }
        }
        if (art.rows.empty()) art.firstLine = lineNumber;
        art.rows.push_back(row);
    }
    // This collects the last pattern when the text does not end with a blank line.
    finishArtPattern(name, art, patterns);
    // The count is compared with the count on entry, so patterns already in the vector from other
    // sources do not count for this one.
    if (patterns.size() == before) {
        error = name + ": no patterns in this source";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- netpbm

// A cursor over the bytes of a netpbm file.
struct NetpbmReader {
    // The reader only refers to the bytes, so it must not outlive the string it was made from.
    const std::string& bytes;
    size_t pos = 0;
};

// A '#' comment runs to the end of its line. The newline left behind is then skipped as white
// space.
static void skipSpaceAndComments(NetpbmReader& in) {
    while (in.pos < in.bytes.size()) {
        const char c = in.bytes[in.pos];
        if (c == '#') {
            while (in.pos < in.bytes.size() && in.bytes[in.pos] != '\n')
                ++in.pos;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++in.pos;
        } else {
            return;
        }
    }
}

// Reads a decimal number of at most 5 digits (netpbm values and sizes fit in that).
static bool readNumber(NetpbmReader& in, long& value) {
    skipSpaceAndComments(in);
    size_t digits = 0;
    value = 0;
    while (in.pos < in.bytes.size() && std::isdigit(static_cast<unsigned char>(in.bytes[in.pos]))) {
        if (++digits > 5) return false;
        value = value * 10 + (in.bytes[in.pos] - '0');
        ++in.pos;
    }
    return digits > 0;
}

// Plain bitmap samples are single characters, so "0101" with no spaces reads as four bits.
static bool readPlainBit(NetpbmReader& in, long& value) {
    skipSpaceAndComments(in);
    if (in.pos >= in.bytes.size()) return false;
    const char c = in.bytes[in.pos++];
    if (c != '0' && c != '1') return false;
    value = c - '0';
    return true;
}

// Sides below 1 are refused first. The per-side limits and the pixel-count limit are checked next.
static bool checkImageSize(const std::string& name, long width, long height, std::string& error) {
    if (width < 1 || height < 1) {
        error = name + ": the image has no pixels";
        return false;
    }
    if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE || width * height > MAX_IMAGE_PIXELS) {
        error = name + ": the image is too large (" + std::to_string(width) + "x" +
                std::to_string(height) + " pixels)";
        return false;
    }
    return true;
}

// The scaling rounds to the nearest byte value. With maxValue 15, value 8 gives (2040 + 7) / 15 =
// 136. maxValue is at least 1 on every path from decodeNetpbm.
static uint8_t scaleToByte(long value, long maxValue) {
    return static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
}

// One sample of a raster: from text (P1 to P3) or raw bytes (P4 to P6).
static bool readSample(NetpbmReader& in, char kind, long maxValue, long& value) {
    if (kind == '1') return readPlainBit(in, value);
    if (kind == '2' || kind == '3') return readNumber(in, value) && value <= maxValue;
    // Raw samples are one byte when maxValue is below 256, else two bytes with the high byte
    // first.
    const size_t size = maxValue < 256 ? 1 : 2;
    // pos never passes the end of the bytes, so this subtraction is the number of bytes left.
    if (in.bytes.size() - in.pos < size) return false;
    value = static_cast<unsigned char>(in.bytes[in.pos]);
    if (size == 2) value = value * 256 + static_cast<unsigned char>(in.bytes[in.pos + 1]);
    in.pos += size;
    return value <= maxValue;
}

// Each P4 row is padded to whole bytes, with bit 7 as the leftmost pixel and 1 as black. A
// 10-pixel row takes 2 bytes and its last 6 bits are ignored. The whole length is checked before
// any row is read.
static bool readRawBitmap(NetpbmReader& in, GreyImage& image) {
    const size_t rowBytes = (static_cast<size_t>(image.width) + 7) / 8;
    if (in.bytes.size() - in.pos < rowBytes * image.height) return false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned char byte = static_cast<unsigned char>(in.bytes[in.pos + x / 8]);
            const bool black = (byte & (0x80u >> (x % 8))) != 0;
            image.grey[static_cast<size_t>(y) * image.width + x] = black ? 0 : 255;
        }
        in.pos += rowBytes;
    }
    return true;
}

// A colour pixel is weighted 299/587/114 in the sample's own range and then scaled. For example,
// P6 red (255, 0, 0) at maxValue 255 gives (76245 + 500) / 1000 = 76, and scaling keeps it at 76.
static bool readRaster(NetpbmReader& in, char kind, long maxValue, GreyImage& image) {
    if (kind == '4') return readRawBitmap(in, image);
    const bool colour = kind == '3' || kind == '6';
    for (uint8_t& pixel : image.grey) {
        long sample[3] = {0, 0, 0};
        for (int c = 0; c < (colour ? 3 : 1); ++c) {
            if (!readSample(in, kind, maxValue, sample[c])) return false;
        }
        if (kind == '1') {
            pixel = sample[0] == 1 ? 0 : 255;  // 1 is black in a bitmap
        } else if (colour) {
            const long grey = (299 * sample[0] + 587 * sample[1] + 114 * sample[2] + 500) / 1000;
            pixel = scaleToByte(grey, maxValue);
        } else {
            pixel = scaleToByte(sample[0], maxValue);
        }
    }
    return true;
}

// The header is the magic, the width, the height and, except for P1 and P4, maxValue. Bitmaps keep
// maxValue 1. The size is checked before the pixels are allocated.
bool decodeNetpbm(const std::string& name, const std::string& bytes, GreyImage& image,
                  std::string& error) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') {
        error = name + ": not a netpbm image";
        return false;
    }
    const char kind = bytes[1];
    NetpbmReader in{bytes, 2};
    long width = 0;
    long height = 0;
    long maxValue = 1;
    const bool hasMaxValue = kind != '1' && kind != '4';
    if (!readNumber(in, width) || !readNumber(in, height) ||
        (hasMaxValue && (!readNumber(in, maxValue) || maxValue < 1 || maxValue > 65535))) {
        error = name + ": damaged netpbm header";
        return false;
    }
    if (!checkImageSize(name, width, height, error)) return false;
    // A raw raster starts after exactly one white-space character.
    if (kind >= '4') {
        if (in.pos >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[in.pos]))) {
            error = name + ": damaged netpbm header";
            return false;
        }
        ++in.pos;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // The pixels start white and are overwritten in raster order by readRaster.
    image.grey.assign(static_cast<size_t>(width * height), 255);
    if (!readRaster(in, kind, maxValue, image)) {
        error = name + ": the image data is damaged or cut short";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- PNG

bool decodePng(const std::string& name, const std::string& bytes, GreyImage& image,
               std::string& error) {
    // Setting the format to grey after the header is read makes libpng convert colour and palette
    // images while reading.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = name + ": damaged PNG image (" + png.message + ")";
        return false;
    }
    // The size limits are checked before the output buffer is allocated. The read started by
    // png_image_begin_read_from_memory is released on this early return.
    if (!checkImageSize(name, png.width, png.height, error)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_GRAY;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // The size is taken from PNG_IMAGE_SIZE after the grey format is set, so it is one byte per
    // pixel.
    image.grey.assign(PNG_IMAGE_SIZE(png), 255);
    png_color white = {255, 255, 255};  // transparent parts are composed onto white
    if (!png_image_finish_read(&png, &white, image.grey.data(), 0, nullptr)) {
        error = name + ": damaged PNG image (" + png.message + ")";
        png_image_free(&png);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- images to patterns

bool splitImage(const std::string& name, const GreyImage& image, const ImageOptions& options,
                std::vector<CellGrid>& patterns, std::string& error) {
    // The image must split exactly. For example, a 56 x 28 image with 2 columns and 1 row gives
    // two 28 x 28 patterns, made row by row and left to right.
    if (image.width % options.gridColumns != 0 || image.height % options.gridRows != 0) {
        error = name + ": a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " image does not divide into " + std::to_string(options.gridColumns) + "x" +
                std::to_string(options.gridRows) + " equal patterns";
        return false;
    }
    const int width = image.width / options.gridColumns;
    const int height = image.height / options.gridRows;
    for (int row = 0; row < options.gridRows; ++row) {
        for (int column = 0; column < options.gridColumns; ++column) {
            CellGrid grid = makeCellGrid(width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const size_t pixel = static_cast<size_t>(row * height + y) * image.width +
                                         static_cast<size_t>(column * width + x);
                    // Only values strictly below the threshold are dark. Comparing dark with
                    // invert swaps set and clear cells when invert is on.
                    const bool dark = image.grey[pixel] < options.threshold;
                    setGridCell(grid, x, y, dark != options.invert);
                }
            }
            grid.origin = name;
            // A column and row suffix is added to the origin only when the image splits into more
            // than one pattern.
            if (options.gridColumns * options.gridRows > 1) {
                grid.origin +=
                    " column " + std::to_string(column + 1) + " row " + std::to_string(row + 1);
            }
            patterns.push_back(std::move(grid));
        }
    }
    return true;
}

// The file is PNG only if its first 8 bytes match the standard PNG signature.
static bool isPng(const std::string& bytes) {
    static const char SIGNATURE[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), SIGNATURE, 8) == 0;
}

static bool isNetpbm(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6';
}

// The first bytes decide the reader. A file that is neither PNG nor netpbm goes to readTextArt,
// which refuses it if it holds other characters. A decoded image is then thresholded and split by
// splitImage.
bool readSource(const std::string& name, const ImageOptions& options,
                std::vector<CellGrid>& patterns, std::string& error) {
    std::string bytes;
    if (!readWholeFile(name, MAX_SOURCE_BYTES, bytes, error)) return false;
    if (!isPng(bytes) && !isNetpbm(bytes)) return readTextArt(name, bytes, patterns, error);
    GreyImage image;
    const bool decoded = isPng(bytes) ? decodePng(name, bytes, image, error)
                                      : decodeNetpbm(name, bytes, image, error);
    return decoded && splitImage(name, image, options, patterns, error);
}
