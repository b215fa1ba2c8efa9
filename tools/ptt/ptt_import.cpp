// Reading labelled image sets, turning them into patterns, and picking prototypes.
#include "ptt_import.h"

#include "files/labels.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "ptt_files.h"

// ---------------------------------------------------------------- small helpers

static uint64_t splitmix64(uint64_t& state) {
    // Each call advances the state by a fixed step and mixes the result, so the values returned
    // depend only on the starting state and the number of calls.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The random stream of one class: the seed and the class name, so that a class is shuffled the
// same way whichever other classes are taken.
static uint64_t classStream(uint32_t seed, const std::string& label) {
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a of the name
    for (unsigned char c : label)
        hash = (hash ^ c) * 0x100000001B3ull;
    // The seed fills the high 32 bits and the name hash is XORed over all 64. A class's start
    // therefore changes with the seed or the name, but not with which other classes are present.
    return (static_cast<uint64_t>(seed) << 32) ^ hash;
}

// Fisher-Yates with the stream above; the same on every platform.
template <typename T>
static void seededShuffle(std::vector<T>& items, uint64_t state) {
    // Walks i from the size down to 2, swapping item i-1 with one drawn from positions 0 to i-1.
    // Lists of 0 or 1 items are left unchanged, and the same state always gives the same order.
    for (size_t i = items.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(splitmix64(state) % i);
        std::swap(items[i - 1], items[j]);
    }
}

// Reads the four bytes from `at` most significant first, so bytes 00 00 EA 60 give 60000. The
// caller keeps at + 4 within the string.
static uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A class name as label files hold them (files/labels.h): the classes an import writes must read
// back in dorv-batch.
static bool checkClassName(const std::string& source, const std::string& label,
                           std::string& error) {
    // `error` is filled only on a fault, prefixed with where the name came from. The result is
    // true when classNameFault finds nothing.
    const std::string fault = classNameFault(label);
    if (!fault.empty()) error = source + ": " + fault;
    return fault.empty();
}

// ---------------------------------------------------------------- gzip

bool gunzipIfPacked(const std::string& name, std::string& bytes, size_t maxBytes,
                    std::string& error) {
    // Data that does not start with the gzip magic bytes 1F 8B is left untouched and counts as
    // success, so plain and gzipped sources take the same path.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x1F ||
        static_cast<unsigned char>(bytes[1]) != 0x8B) {
        return true;
    }
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a zlib
    // wrapper.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        error = name + ": cannot unpack the gzip data";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string unpacked;
    char chunk[65536];
    int result = Z_OK;
    // Inflates 64 KiB at a time. The size limit is tested before each append, so no more than
    // maxBytes are ever kept unpacked.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t got = sizeof chunk - stream.avail_out;
        if (unpacked.size() + got > maxBytes) {
            inflateEnd(&stream);
            error = name + ": the unpacked data is too large";
            return false;
        }
        unpacked.append(chunk, got);
        // Z_BUF_ERROR means inflate made no progress. With the input used up before the stream
        // ended, the data is cut short and the loop ends. With output produced, it only means the
        // chunk filled, so inflating goes on. Any other result besides Z_OK also ends the loop.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // cut short
        if (result == Z_BUF_ERROR && got > 0) result = Z_OK;
    }
    inflateEnd(&stream);
    // Only a stream that reached its end is accepted. On any failure `bytes` keeps the packed data
    // and the reason goes to `error`.
    if (result != Z_STREAM_END) {
        error = name + ": damaged or cut-short gzip data";
        return false;
    }
    // On success the unpacked data replaces the packed bytes in place.
    bytes = std::move(unpacked);
    return true;
}

// ---------------------------------------------------------------- IDX

// The header of an IDX file: two zero bytes, the type (0x08: unsigned bytes), the number of
// dimensions, then each dimension as a big-endian 32-bit number; the data follows.
static bool readIdxHeader(const std::string& name, const std::string& bytes, int dimensions,
                          std::vector<uint64_t>& sizes, size_t& dataStart, std::string& error) {
    // The checks run in this order: magic, element type, dimension count, header length, and data
    // size. `sizes` gets one entry per dimension read.
    if (bytes.size() < 4 || bytes[0] != 0 || bytes[1] != 0) {
        error = name + ": not an IDX file";
        return false;
    }
    if (static_cast<unsigned char>(bytes[2]) != 0x08) {
        // The refused type byte is written into the message as two hex digits.
        error = name + ": IDX data of type 0x" +
                std::string(1, "0123456789ABCDEF"[(bytes[2] >> 4) & 15]) +
                "0123456789ABCDEF"[bytes[2] & 15] + "; only unsigned bytes (0x08) are read";
        return false;
    }
    if (bytes[3] != dimensions) {
        error = name + ": an IDX file of " + std::to_string(bytes[3]) + " dimensions; " +
                std::to_string(dimensions) + " are expected here";
        return false;
    }
    // Each dimension takes 4 bytes after the 4-byte prefix, so 3 dimensions put the data at byte
    // 16.
    dataStart = 4 + 4 * static_cast<size_t>(dimensions);
    if (bytes.size() < dataStart) {
        error = name + ": the IDX header is cut short";
        return false;
    }
    uint64_t total = 1;
    for (int d = 0; d < dimensions; ++d) {
        sizes.push_back(bigEndian32(bytes, 4 + 4 * static_cast<size_t>(d)));
        // Once the product exceeds the file size it can never match the data. The loop stops
        // there, keeping the product from growing and leaving the refusal to the check below.
        total *= sizes.back();  // each at most 2^32; checked below before the next product
        if (total > bytes.size()) break;
    }
    // The data must be exactly the product of the dimensions. For example, 60000 images of 28x28
    // bytes need 47,040,000 data bytes, which makes a 47,040,016-byte file with the header.
    if (total != bytes.size() - dataStart) {
        error = name + ": the IDX header declares more or less data than the file holds";
        return false;
    }
    return true;
}

static bool appendIdxSet(const std::string& name, const std::string& images,
                         const std::string& labelsName, const std::string& labels,
                         std::vector<LabelledImage>& out, std::string& error) {
    std::vector<uint64_t> imageSizes;
    std::vector<uint64_t> labelSizes;
    size_t imageStart = 0;
    size_t labelStart = 0;
    if (!readIdxHeader(name, images, 3, imageSizes, imageStart, error) ||
        !readIdxHeader(labelsName, labels, 1, labelSizes, labelStart, error)) {
        return false;
    }
    // Images are (count, rows, columns) and labels are (count), both taken from headers already
    // matched against their files' sizes.
    const uint64_t count = imageSizes[0];
    const uint64_t rows = imageSizes[1];
    const uint64_t columns = imageSizes[2];
    if (count != labelSizes[0]) {
        error = labelsName + ": " + std::to_string(labelSizes[0]) + " labels for " +
                std::to_string(count) + " images";
        return false;
    }
    // Count and sizes are bounded before any image is built, and the side limits are tested before
    // the pixel product in this condition.
    if (count > MAX_IMPORT_ITEMS || rows < 1 || columns < 1 || rows > MAX_IMAGE_SIDE ||
        columns > MAX_IMAGE_SIDE || rows * columns > static_cast<uint64_t>(MAX_IMAGE_PIXELS)) {
        error = name + ": too many or too large images (" + std::to_string(count) + " of " +
                std::to_string(columns) + "x" + std::to_string(rows) + ")";
        return false;
    }
    const size_t pixels = static_cast<size_t>(rows * columns);
    for (size_t i = 0; i < count; ++i) {
        LabelledImage item;
        item.image.width = static_cast<int>(columns);
        item.image.height = static_cast<int>(rows);
        // Image i starts i * rows * columns bytes after the header. The header check makes the
        // last image end exactly at the end of the file.
        const auto from = images.begin() + static_cast<std::ptrdiff_t>(imageStart + i * pixels);
        item.image.grey.assign(from, from + static_cast<std::ptrdiff_t>(pixels));
        // The label byte becomes its decimal text, so byte 7 gives class "7".
        item.label = std::to_string(static_cast<unsigned char>(labels[labelStart + i]));
        item.origin = name + " image " + std::to_string(i);
        out.push_back(std::move(item));
    }
    return true;
}

// ---------------------------------------------------------------- CSV

static std::vector<std::string> splitFields(const std::string& line) {
    // Splits at every comma, trims spaces and tabs, and drops one pair of surrounding double
    // quotes, so `a, "b" ,3` gives a, b and 3. A comma inside quotes still splits, and a line with
    // no comma gives one field.
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        std::string field = line.substr(start, comma - start);
        const size_t first = field.find_first_not_of(" \t");
        const size_t last = field.find_last_not_of(" \t");
        field = first == std::string::npos ? "" : field.substr(first, last - first + 1);
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            field = field.substr(1, field.size() - 2);
        }
        fields.push_back(field);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

static bool greyLevel(const std::string& field, uint8_t& value) {
    // Only 1 to 3 digits are accepted, so stoi cannot overflow and signs or spaces are refused.
    // "256" to "999" fail the range test.
    if (field.empty() || field.size() > 3 ||
        field.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int number = std::stoi(field);
    value = static_cast<uint8_t>(number);
    return number <= 255;
}

// The image size of rows of `pixels` values: the --shape given, or a square.
static bool rowShape(const std::string& name, size_t pixels, const ImportOptions& options,
                     int& width, int& height, std::string& error) {
    // A given shape must cover the row exactly: --shape 28x28 takes rows of 784 values.
    if (options.shapeWidth > 0) {
        width = options.shapeWidth;
        height = options.shapeHeight;
        if (static_cast<size_t>(width) * static_cast<size_t>(height) == pixels) return true;
        error = name + ": rows of " + std::to_string(pixels) + " pixels are no " +
                std::to_string(width) + "x" + std::to_string(height) + " images";
        return false;
    }
    // Without a shape, the rounded square root must square back to the count: 784 gives 28, while
    // 785 is refused. Rounding guards against sqrt landing just below a whole number, and zero
    // pixels give side 0, which is refused.
    const auto side = static_cast<size_t>(std::llround(std::sqrt(static_cast<double>(pixels))));
    if (side >= 1 && side * side == pixels && side <= static_cast<size_t>(MAX_IMAGE_SIDE)) {
        width = height = static_cast<int>(side);
        return true;
    }
    error = name + ": rows of " + std::to_string(pixels) +
            " pixels are not square images; give their size with --shape WxH";
    return false;
}

static bool appendCsvSet(const std::string& name, const std::string& text,
                         const ImportOptions& options, std::vector<LabelledImage>& out,
                         std::string& error) {
    // Reads line by line, numbering lines from 1 for messages. Width and height come from the
    // first data row and hold for the rest, because every later row must have the same column
    // count.
    size_t start = 0;
    int lineNumber = 0;
    size_t expectedFields = 0;
    int width = 0;
    int height = 0;
    size_t rows = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A trailing carriage return is dropped so CRLF files read like LF ones. Blank lines are
        // skipped but still counted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const std::vector<std::string> fields = splitFields(line);
        const std::string where = name + " line " + std::to_string(lineNumber);
        if (fields.size() < 2) {
            error = where + ": a row needs a label and pixels";
            return false;
        }
        // labelColumn 0 means the last column; any other value is 1-based, so 1 takes the first
        // field.
        const size_t labelAt = options.labelColumn == 0
                                   ? fields.size() - 1
                                   : static_cast<size_t>(options.labelColumn - 1);
        if (labelAt >= fields.size()) {
            error = where + ": there is no column " + std::to_string(options.labelColumn);
            return false;
        }
        std::vector<uint8_t> grey;
        grey.reserve(fields.size() - 1);
        size_t badColumn = 0;
        // Collects every column except the label's and stops at the first field that is no grey
        // level. badColumn holds that field's 1-based number, with 0 meaning none.
        for (size_t f = 0; f < fields.size() && badColumn == 0; ++f) {
            uint8_t value = 0;
            if (f == labelAt) continue;
            if (!greyLevel(fields[f], value)) badColumn = f + 1;
            grey.push_back(value);
        }
        if (badColumn != 0) {
            // A first line with a field that is no number names the columns: a header.
            const std::string& bad = fields[badColumn - 1];
            // A header is accepted only before any data row or header, and only when the bad field
            // is empty or has a non-digit. So a first line "label,p1,p2" is a header, but a first
            // line holding "300" is an error. The header's column count then binds the data rows.
            if (rows == 0 && expectedFields == 0 &&
                (bad.empty() || bad.find_first_not_of("0123456789") != std::string::npos)) {
                expectedFields = fields.size();
                continue;
            }
            error = where + " column " + std::to_string(badColumn) + ": '" + fields[badColumn - 1] +
                    "' is not a grey level (0 to 255)";
            return false;
        }
        // Without a header, the first data row fixes the column count.
        if (expectedFields == 0) expectedFields = fields.size();
        if (fields.size() != expectedFields) {
            error = where + ": " + std::to_string(fields.size()) + " columns, the rows before " +
                    std::to_string(expectedFields);
            return false;
        }
        // The shape is worked out once, on the first data row; if it fails, the read ends with
        // rowShape's error.
        if (width == 0 && !rowShape(name, grey.size(), options, width, height, error)) {
            return false;
        }
        // Rows are counted before the image is added, so at most MAX_IMPORT_ITEMS are kept.
        if (++rows > static_cast<size_t>(MAX_IMPORT_ITEMS)) {
            error = name + ": more than " + std::to_string(MAX_IMPORT_ITEMS) + " rows";
            return false;
        }
        LabelledImage item;
        item.image = GreyImage{width, height, std::move(grey)};
        item.label = fields[labelAt];
        item.origin = where;
        out.push_back(std::move(item));
    }
    // A file holding only blank lines or a header is refused.
    if (rows == 0) {
        error = name + ": no rows of pixels";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- NumPy .npy

// The parts of an .npy header this reader uses.
struct NpyArray {
    // Taken from the third character of descr.
    char kind = 0;  // 'u', 'i', 'b' or 'f'
    // The digit at the end of descr, 1 to 8.
    size_t itemBytes = 0;
    std::vector<uint64_t> shape;
    // Offset of the first element: the fixed prefix plus the header.
    size_t dataStart = 0;
};

// The value that follows `key` in the header's dictionary, up to the next top-level comma.
static std::string npyHeaderValue(const std::string& header, const std::string& key) {
    // Finds the first quoted key. A tuple runs to its first ')' and a quoted value to its closing
    // quote, both kept with their brackets or quotes: "'shape': (100, 784)" gives "(100, 784)" and
    // "'descr': '|u1'" gives "'|u1'". Other values end at a comma, brace or space. A missing key
    // or an unclosed value gives "".
    size_t at = header.find("'" + key + "'");
    if (at == std::string::npos) return "";
    at = header.find(':', at);
    if (at == std::string::npos) return "";
    const size_t open = header.find_first_not_of(' ', at + 1);
    if (open == std::string::npos) return "";
    if (header[open] == '(' || header[open] == '\'') {
        const size_t close = header.find(header[open] == '(' ? ')' : '\'', open + 1);
        return close == std::string::npos ? "" : header.substr(open, close - open + 1);
    }
    const size_t end = header.find_first_of(",} ", open);
    return end == std::string::npos ? "" : header.substr(open, end - open);
}

static bool parseNpy(const std::string& name, const std::string& bytes, NpyArray& array,
                     std::string& error) {
    if (bytes.size() < 10 || bytes.compare(0, 6, "\x93NUMPY") != 0) {
        error = name + ": not a NumPy .npy file";
        return false;
    }
    // Version 1 keeps the header length in 2 little-endian bytes at offset 8; versions 2 and 3
    // keep it in 4 bytes there, which moves the header from byte 10 to 12.
    const int major = static_cast<unsigned char>(bytes[6]);
    size_t headerLength = 0;
    size_t headerStart = 10;
    if (major == 1) {
        headerLength = static_cast<unsigned char>(bytes[8]) |
                       static_cast<size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    } else if ((major == 2 || major == 3) && bytes.size() >= 12) {
        for (int i = 3; i >= 0; --i)
            headerLength = headerLength << 8 | static_cast<unsigned char>(bytes[8 + i]);
        headerStart = 12;
    } else {
        error = name + ": .npy version " + std::to_string(major) + " is not read";
        return false;
    }
    // The test runs before substr, so the whole header lies in the file. The earlier size tests
    // keep the subtraction from wrapping.
    if (headerLength > bytes.size() - headerStart) {
        error = name + ": the .npy header is cut short";
        return false;
    }
    const std::string header = bytes.substr(headerStart, headerLength);
    array.dataStart = headerStart + headerLength;
    const std::string descr = npyHeaderValue(header, "descr");
    const std::string fortran = npyHeaderValue(header, "fortran_order");
    const std::string shape = npyHeaderValue(header, "shape");
    // A missing fortran_order gives "" and is refused just like True.
    if (fortran != "False") {
        error = name + ": only arrays in C order are read";
        return false;
    }
    // '|u1', '<f4' and the like: byte order, kind, bytes per item.
    if (descr.size() != 5 || descr[0] != '\'' || descr[4] != '\'' ||
        (descr[1] != '<' && descr[1] != '|') || descr[3] < '1' || descr[3] > '8' ||
        std::string("uibf").find(descr[2]) == std::string::npos) {
        error = name + ": the element type " + descr + " is not read (unsigned, signed, bool " +
                "or floating-point numbers, little-endian)";
        return false;
    }
    // For example, '<f4' gives kind 'f' and 4 bytes per item.
    array.kind = descr[2];
    array.itemBytes = static_cast<size_t>(descr[3] - '0');
    // Floats must be 4 or 8 bytes, booleans 1, and integers 1, 2, 4 or 8.
    if ((array.kind == 'f' && array.itemBytes != 4 && array.itemBytes != 8) ||
        (array.kind == 'b' && array.itemBytes != 1) ||
        ((array.kind == 'u' || array.kind == 'i') && !std::has_single_bit(array.itemBytes))) {
        error = name + ": the element type " + descr + " is not read";
        return false;
    }
    if (shape.size() < 2 || shape.front() != '(') {
        error = name + ": the .npy header has no shape";
        return false;
    }
    // Starting from the item size makes the product the data's byte count: (100, 784) is 78,400
    // bytes as '|u1' and 313,600 as '<f4'. A zero dimension sets the product to 0 for good, and
    // once it passes the file size the loop stops because it can no longer match.
    uint64_t total = array.itemBytes;
    size_t at = 1;
    while (at < shape.size() - 1) {
        const size_t digits = shape.find_first_not_of("0123456789", at);
        if (digits == at || digits - at > 10) break;
        array.shape.push_back(std::stoull(shape.substr(at, digits - at)));
        total *= std::max<uint64_t>(array.shape.back(), 1);
        if (array.shape.back() == 0) total = 0;
        // Skips the comma and spaces. In "(5,)" this lands on ')' and ends the loop.
        at = shape.find_first_not_of(", ", digits);
        if (total > bytes.size()) break;
    }
    // An empty tuple, or a product other than the exact data size, is refused. This keeps every
    // later element read inside the file.
    if (array.shape.empty() || total != bytes.size() - array.dataStart) {
        error = name + ": the .npy shape " + shape + " does not match the data the file holds";
        return false;
    }
    return true;
}

// Element i of `array` as a number.
static double npyValue(const std::string& bytes, const NpyArray& array, size_t i) {
    // Element i lies i * itemBytes after the data start.
    const char* at = bytes.data() + array.dataStart + i * array.itemBytes;
    if (array.kind == 'f') {
        if (array.itemBytes == 4) {
            float value;
            std::memcpy(&value, at, 4);
            return value;
        }
        double value;
        std::memcpy(&value, at, 8);
        return value;
    }
    // Integers are built little-endian, last byte first. Signed values narrower than 8 bytes are
    // sign-extended by subtracting 2^(8 * bytes) when the top bit is set, so an int8 byte FF reads
    // as 255 - 256 = -1. Booleans read as 0 or 1.
    uint64_t raw = 0;
    for (size_t b = array.itemBytes; b > 0; --b)
        raw = raw << 8 | static_cast<unsigned char>(at[b - 1]);
    if (array.kind == 'i' && array.itemBytes < 8 && (raw >> (8 * array.itemBytes - 1)) != 0) {
        return static_cast<double>(static_cast<int64_t>(raw) -
                                   (static_cast<int64_t>(1) << (8 * array.itemBytes)));
    }
    // 8-byte signed values take the raw bits as an int64.
    return array.kind == 'i' ? static_cast<double>(static_cast<int64_t>(raw))
                             : static_cast<double>(raw);
}

static bool appendNpySet(const std::string& name, const std::string& images,
                         const std::string& labelsName, const std::string& labels,
                         const ImportOptions& options, std::vector<LabelledImage>& out,
                         std::string& error) {
    NpyArray imageArray;
    NpyArray labelArray;
    if (!parseNpy(name, images, imageArray, error) ||
        !parseNpy(labelsName, labels, labelArray, error)) {
        return false;
    }
    // A (count, pixels) array gets its image size from rowShape; a (count, rows, columns) array
    // carries it.
    const std::vector<uint64_t>& shape = imageArray.shape;
    if (shape.size() != 2 && shape.size() != 3) {
        error = name +
                ": images are an array of 2 (count, pixels) or 3 (count, rows, columns) "
                "dimensions";
        return false;
    }
    // Labels must be a one-dimensional array of integers with one entry per image.
    if (labelArray.shape.size() != 1 || labelArray.kind == 'f' || labelArray.kind == 'b') {
        error = labelsName + ": labels are a one-dimensional array of whole numbers";
        return false;
    }
    if (labelArray.shape[0] != shape[0]) {
        error = labelsName + ": " + std::to_string(labelArray.shape[0]) + " labels for " +
                std::to_string(shape[0]) + " images";
        return false;
    }
    int width = 0;
    int height = 0;
    if (shape.size() == 3) {
        // The sides are bounded before they are cast to int.
        if (shape[1] < 1 || shape[2] < 1 || shape[1] > MAX_IMAGE_SIDE ||
            shape[2] > MAX_IMAGE_SIDE) {
            error = name + ": images of " + std::to_string(shape[2]) + "x" +
                    std::to_string(shape[1]) + " pixels are not read";
            return false;
        }
        height = static_cast<int>(shape[1]);
        width = static_cast<int>(shape[2]);
    } else if (!rowShape(name, shape[1], options, width, height, error)) {
        return false;
    }
    if (shape[0] > MAX_IMPORT_ITEMS) {
        error = name + ": more than " + std::to_string(MAX_IMPORT_ITEMS) + " images";
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // parseNpy matched the shape product to the data size, so index i * pixels + p stays inside
    // the array for every image.
    for (size_t i = 0; i < shape[0]; ++i) {
        LabelledImage item;
        item.image.width = width;
        item.image.height = height;
        item.image.grey.resize(pixels);
        for (size_t p = 0; p < pixels; ++p) {
            const double value = npyValue(images, imageArray, i * pixels + p);
            // Floating-point images are 0 to 1, booleans 0 or 1 (true: white), the others 0 to 255.
            const double scaled =
                imageArray.kind == 'f' || imageArray.kind == 'b' ? value * 255.0 : value;
            // The negated test also refuses NaN, which fails every comparison.
            if (!(scaled >= 0.0 && scaled <= 255.0)) {
                error = name + ": image " + std::to_string(i) + " holds " + std::to_string(value) +
                        ", outside the grey levels (" +
                        (imageArray.kind == 'f' ? "0 to 1" : "0 to 255") + ")";
                return false;
            }
            // Rounds half up, so a float 0.5 scales to 127.5 and is stored as 128.
            item.image.grey[p] = static_cast<uint8_t>(std::floor(scaled + 0.5));
        }
        const double label = npyValue(labels, labelArray, i);
        // Labels become decimal text, with negatives written with a leading minus: -3 gives "-3".
        item.label = label < 0 ? "-" + std::to_string(static_cast<uint64_t>(-label))
                               : std::to_string(static_cast<uint64_t>(label));
        item.origin = name + " image " + std::to_string(i);
        out.push_back(std::move(item));
    }
    return true;
}

// ---------------------------------------------------------------- a folder of images

static bool decodeImageFile(const std::string& path, GreyImage& image, std::string& error) {
    std::string bytes;
    if (!readWholeFile(path, MAX_SOURCE_BYTES, bytes, error)) return false;
    // The format is chosen by content, not by extension: the PNG signature, or a netpbm magic from
    // P1 to P6.
    if (bytes.size() >= 8 && bytes.compare(0, 4, "\x89PNG") == 0) {
        return decodePng(path, bytes, image, error);
    }
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') {
        return decodeNetpbm(path, bytes, image, error);
    }
    error = path + ": not a PNG or netpbm image";
    return false;
}

static std::vector<std::filesystem::path> sortedEntries(const std::filesystem::path& folder,
                                                        bool folders, std::error_code& failure) {
    // Lists either folders or regular files, skipping names that begin with a dot, and sorts the
    // paths so class and image order does not depend on the directory listing. `failure` reports a
    // folder that cannot be opened; an entry whose type cannot be tested is skipped.
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.empty() || name[0] == '.') continue;  // hidden files and folders
        if (folders ? entry.is_directory(ignored) : entry.is_regular_file(ignored)) {
            entries.push_back(entry.path());
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

static bool appendFolderSet(const std::string& path, std::vector<LabelledImage>& out,
                            std::string& error) {
    std::error_code failure;
    // Each subfolder is one class named after it; files lying directly in `path` are not read.
    const std::vector<std::filesystem::path> classes = sortedEntries(path, true, failure);
    if (failure) {
        error = path + ": cannot read the folder (" + failure.message() + ")";
        return false;
    }
    size_t count = 0;
    for (const std::filesystem::path& folder : classes) {
        const std::string label = folder.filename().string();
        // A folder name that a label file could not hold stops the import.
        if (!checkClassName(folder.string(), label, error)) return false;
        const std::vector<std::filesystem::path> files = sortedEntries(folder, false, failure);
        if (failure) {
            error = folder.string() + ": cannot read the folder (" + failure.message() + ")";
            return false;
        }
        for (const std::filesystem::path& file : files) {
            // The count runs over all classes together, so the limit applies to the whole folder.
            if (++count > static_cast<size_t>(MAX_IMPORT_ITEMS)) {
                error = path + ": more than " + std::to_string(MAX_IMPORT_ITEMS) + " images";
                return false;
            }
            LabelledImage item;
            // Any file that is not a readable image stops the whole read.
            if (!decodeImageFile(file.string(), item.image, error)) return false;
            item.label = label;
            item.origin = file.string();
            out.push_back(std::move(item));
        }
    }
    // Refused when `out` is still empty after the walk.
    if (out.empty()) {
        error = path + ": no images in subfolders (one subfolder per class)";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- which kind of source

static bool readPackedFile(const std::string& path, std::string& bytes, std::string& error) {
    // Both the raw file and its unpacked data are held to MAX_SOURCE_BYTES.
    return readWholeFile(path, MAX_SOURCE_BYTES, bytes, error) &&
           gunzipIfPacked(path, bytes, MAX_SOURCE_BYTES, error);
}

bool readLabelledSource(const std::vector<std::string>& paths, const ImportOptions& options,
                        std::vector<LabelledImage>& out, std::string& error) {
    std::error_code ignored;
    // A single path naming a folder is read as class subfolders; anything else is read as files.
    if (paths.size() == 1 && std::filesystem::is_directory(paths[0], ignored)) {
        return readFolderSet(paths[0], out, error);
    }
    std::string first;
    // With no paths, readPackedFile is never called and the error is set here.
    if (paths.empty() || !readPackedFile(paths[0], first, error)) {
        if (paths.empty()) error = "no source";
        return false;
    }
    // The kind is sniffed from the unpacked first file: the .npy magic, two leading zero bytes for
    // IDX, and anything else as CSV. A gzipped IDX file is therefore recognised after unpacking.
    const bool npy = first.compare(0, 6, "\x93NUMPY") == 0;
    const bool idx = first.size() >= 2 && first[0] == 0 && first[1] == 0;
    if (!npy && !idx) {
        if (paths.size() != 1) {
            error = paths[0] + ": a CSV file holds its labels; give no label file";
            return false;
        }
        return readCsvSet(paths[0], first, options, out, error);
    }
    // .npy and IDX images need exactly one label file after them, which is read and unpacked the
    // same way.
    if (paths.size() != 2) {
        error =
            paths[0] + ": " + (npy ? ".npy" : "IDX") + " images need their label file after them";
        return false;
    }
    std::string second;
    if (!readPackedFile(paths[1], second, error)) return false;
    return npy ? readNpySet(paths[0], first, paths[1], second, options, out, error)
               : readIdxSet(paths[0], first, paths[1], second, out, error);
}

// ---------------------------------------------------------------- resizing and fitting

// Per output index along one axis of `inLength` source pixels made `outLength`: the source
// pixels it covers and the overlap of each, in units where a source pixel is `outLength` long
// and an output pixel `inLength` long (so every output's weights add up to `inLength`).
struct Tap {
    // Index of the source pixel counted from the start of the span being resized.
    int source;
    uint64_t weight;
};
// Output o covers [o * in, (o + 1) * in) in these units, and source s covers [s * out, (s + 1) *
// out). Making 3 pixels into 2, output 0 takes source 0 with weight 2 and source 1 with weight 1,
// and output 1 takes source 1 with 1 and source 2 with 2; each sums to 3. The scan starts at the
// first source the output reaches and stops at the first one past its end.
static std::vector<std::vector<Tap>> boxTaps(int inLength, int outLength) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(outLength));
    for (int o = 0; o < outLength; ++o) {
        const uint64_t from = static_cast<uint64_t>(o) * static_cast<uint64_t>(inLength);
        const uint64_t to = from + static_cast<uint64_t>(inLength);
        for (auto s = static_cast<int>(from / static_cast<uint64_t>(outLength)); s < inLength;
             ++s) {
            const uint64_t start = static_cast<uint64_t>(s) * static_cast<uint64_t>(outLength);
            if (start >= to) break;
            const uint64_t end = start + static_cast<uint64_t>(outLength);
            const uint64_t overlap = std::min(end, to) - std::max(start, from);
            // A source that only touches the output at an edge gets no tap.
            if (overlap > 0) taps[static_cast<size_t>(o)].push_back({s, overlap});
        }
    }
    return taps;
}

GreyImage resizeBox(const GreyImage& image, int x, int y, int width, int height, int outWidth,
                    int outHeight) {
    // Resamples the width x height rectangle at (x, y) of `image`; tap sources are relative to
    // that corner.
    const auto across = boxTaps(width, outWidth);
    const auto down = boxTaps(height, outHeight);
    // Row weights sum to height and column weights to width, so each output's weights sum to width
    // * height.
    const uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    GreyImage out{outWidth, outHeight,
                  std::vector<uint8_t>(static_cast<size_t>(outWidth) * outHeight)};
    for (int oy = 0; oy < outHeight; ++oy) {
        for (int ox = 0; ox < outWidth; ++ox) {
            uint64_t sum = 0;
            for (const Tap& row : down[static_cast<size_t>(oy)]) {
                const size_t line = static_cast<size_t>(y + row.source) * image.width;
                for (const Tap& column : across[static_cast<size_t>(ox)]) {
                    sum += row.weight * column.weight *
                           image.grey[line + static_cast<size_t>(x + column.source)];
                }
            }
            // Divides by the total weight, rounding half up, so an even mix of 0 and 255 gives
            // 127.5 and stores 128.
            out.grey[static_cast<size_t>(oy) * outWidth + ox] =
                static_cast<uint8_t>((2 * sum + total) / (2 * total));
        }
    }
    return out;
}

static bool isInk(uint8_t grey, const ImportOptions& options) {
    // Pixels darker than the threshold are ink. With invert, pixels at or above the threshold are
    // ink instead.
    return (grey < options.threshold) != options.invert;
}

GreyImage fitInk(const GreyImage& image, const ImportOptions& options) {
    const int fieldWidth = options.fitWidth;
    const int fieldHeight = options.fitHeight;
    // The field starts as background (white, or black with invert), so any unused room reads as no
    // ink.
    const uint8_t background = options.invert ? 0 : 255;
    GreyImage out{fieldWidth, fieldHeight,
                  std::vector<uint8_t>(static_cast<size_t>(fieldWidth) * fieldHeight, background)};
    // The box starts inverted, with left past the right edge and right at -1. After the scan it
    // bounds every ink pixel.
    int left = image.width;
    int top = image.height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!isInk(image.grey[static_cast<size_t>(y) * image.width + x], options)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return out;  // no ink: an empty field
    // The ink box is scaled to fill the room inside the margins along one side, keeping its
    // proportions. The cross products compare inkWidth / inkHeight with roomWidth / roomHeight
    // without dividing. For example, ink 10x20 in a 16x16 room fits the height, giving width
    // round(10 * 16 / 20) = 8.
    const long inkWidth = right - left + 1;
    const long inkHeight = bottom - top + 1;
    const long roomWidth = fieldWidth - 2 * options.margin;
    const long roomHeight = fieldHeight - 2 * options.margin;
    long width = roomWidth;
    long height = roomHeight;
    if (inkWidth * roomHeight >= inkHeight * roomWidth) {  // the width fills the room
        height =
            std::clamp((2 * inkHeight * roomWidth + inkWidth) / (2 * inkWidth), 1L, roomHeight);
    } else {
        width =
            std::clamp((2 * inkWidth * roomHeight + inkHeight) / (2 * inkHeight), 1L, roomWidth);
    }
    const GreyImage scaled =
        resizeBox(image, left, top, static_cast<int>(inkWidth), static_cast<int>(inkHeight),
                  static_cast<int>(width), static_cast<int>(height));
    // Centres the scaled ink in the room, so the 8x16 example lands at x = margin + 4.
    const long atX = options.margin + (roomWidth - width) / 2;
    const long atY = options.margin + (roomHeight - height) / 2;
    for (long y = 0; y < height; ++y) {
        std::copy_n(scaled.grey.begin() + y * width, width,
                    out.grey.begin() + (atY + y) * fieldWidth + atX);
    }
    return out;
}

// ---------------------------------------------------------------- choosing and converting

static bool isWholeNumber(const std::string& text) {
    // At most 18 characters keeps stoll from overflowing. An optional leading minus is allowed,
    // then digits only: "-12" passes, while "-" and "" do not.
    return !text.empty() && text.size() <= 18 &&
           text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
           text != "-";
}

std::vector<std::string> sortedClasses(const std::vector<std::string>& labels) {
    // The set drops duplicates and orders names as text. When all of them are whole numbers they
    // are re-sorted by value, so "10" follows "9". stable_sort keeps text order between equal
    // values such as "07" and "7".
    const std::set<std::string> distinct(labels.begin(), labels.end());
    std::vector<std::string> classes(distinct.begin(), distinct.end());
    if (std::all_of(classes.begin(), classes.end(), isWholeNumber)) {
        std::stable_sort(classes.begin(), classes.end(),
                         [](const std::string& a, const std::string& b) {
                             return std::stoll(a) < std::stoll(b);
                         });
    }
    return classes;
}

static CellGrid thresholdImage(const GreyImage& image, const ImportOptions& options) {
    // Each ink pixel becomes a set cell in the same row-major position.
    CellGrid grid = makeCellGrid(image.width, image.height);
    for (size_t i = 0; i < grid.cells.size(); ++i)
        grid.cells[i] = isInk(image.grey[i], options) ? 1 : 0;
    return grid;
}

bool selectAndConvert(const std::vector<LabelledImage>& images, const ImportOptions& options,
                      LabelledPatterns& out, std::string& error) {
    std::map<std::string, std::vector<size_t>> members;
    std::vector<std::string> labels;
    // Every label is checked first, so one bad class name refuses the whole set, even one in a
    // class that is not taken. `members` keeps each class's indices in source order.
    for (size_t i = 0; i < images.size(); ++i) {
        if (!checkClassName(images[i].origin, images[i].label, error)) return false;
        members[images[i].label].push_back(i);
        labels.push_back(images[i].label);
    }
    const std::vector<std::string> classes =
        options.classes.empty() ? sortedClasses(labels) : options.classes;
    std::vector<size_t> chosen;
    for (const std::string& label : classes) {
        const auto found = members.find(label);
        if (found == members.end()) {
            error = "no image of class '" + label + "'";
            return false;
        }
        std::vector<size_t> pool = found->second;
        // Unseeded, the pool stays in source order and the first images of each class are taken.
        // Seeded, each class's order depends only on the seed and its name.
        if (options.seeded) seededShuffle(pool, classStream(options.seed, label));
        // With perClass, skip + perClass images are needed, so perClass 5 and skip 2 take pool
        // positions 2 to 6. Without it, everything from position skip on is taken, and a skip past
        // the class size is refused.
        const size_t wanted = options.perClass > 0
                                  ? static_cast<size_t>(options.skip + options.perClass)
                                  : std::max(pool.size(), static_cast<size_t>(options.skip));
        if (pool.size() < wanted) {
            error = "class '" + label + "' has " + std::to_string(pool.size()) + " images; " +
                    std::to_string(wanted) + " are needed";
            return false;
        }
        std::vector<size_t> taken(pool.begin() + options.skip,
                                  pool.begin() + static_cast<std::ptrdiff_t>(wanted));
        // The taken images go back into source order within their class. The list runs class by
        // class unless fileOrder sorts every pick into source order.
        std::sort(taken.begin(), taken.end());
        chosen.insert(chosen.end(), taken.begin(), taken.end());
    }
    if (options.fileOrder) std::sort(chosen.begin(), chosen.end());
    for (size_t index : chosen) {
        const LabelledImage& item = images[index];
        GreyImage image = item.image;
        // Fitting the ink takes precedence over a plain resize; either way the image is
        // thresholded into cells afterwards. Grids and labels are appended in step, so they stay
        // parallel.
        if (options.fitWidth > 0) {
            image = fitInk(image, options);
        } else if (options.resizeWidth > 0) {
            image = resizeBox(image, 0, 0, image.width, image.height, options.resizeWidth,
                              options.resizeHeight);
        }
        CellGrid grid = thresholdImage(image, options);
        grid.origin = item.origin;
        out.grids.push_back(std::move(grid));
        out.labels.push_back(item.label);
    }
    return true;
}

// ---------------------------------------------------------------- label files

std::string labelFileText(const std::vector<std::string>& labels) {
    // One label per line, each ended by a newline; no labels give an empty text.
    std::string text;
    for (const std::string& label : labels)
        text += label + "\n";
    return text;
}

// ---------------------------------------------------------------- prototypes

// A pattern's cells packed 64 to a word, for Hamming distances by popcount.
static std::vector<uint64_t> packCells(const CellGrid& grid) {
    // Cell i becomes bit i % 64 of word i / 64. The unused high bits of the last word stay 0, so
    // they never add to a distance.
    std::vector<uint64_t> words((grid.cells.size() + 63) / 64, 0);
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (grid.cells[i] != 0) words[i / 64] |= uint64_t{1} << (i % 64);
    return words;
}

// Counts differing cells as the popcount of the XOR. Both vectors come from grids of one size, so
// their word counts match.
static int hamming(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    int distance = 0;
    for (size_t w = 0; w < a.size(); ++w)
        distance += std::popcount(a[w] ^ b[w]);
    return distance;
}

// A cluster centre kept exactly: the sum of its members' cells and their number.
struct Centre {
    // Per-cell sums of the members' cells.
    std::vector<int64_t> sums;
    // Starts at 1, so a centre copied from one member's cells is exactly that member.
    int64_t count = 1;
};

// count^2 times the squared distance of `cells` from the centre.
static int64_t scaledDistance(const CellGrid& grid, const Centre& centre) {
    int64_t distance = 0;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        // count * cell - sum is count times the cell's distance from the mean. For example, count
        // 4, sum 1 and a set cell give 3, and 9 = 16 * 0.75².
        const int64_t difference = centre.count * grid.cells[i] - centre.sums[i];
        distance += difference * difference;
    }
    return distance;
}

// True when `grid` is nearer to `a` than to `b` (exact: the distances are compared as fractions).
static bool nearer(int64_t distanceA, const Centre& a, int64_t distanceB, const Centre& b) {
    __extension__ typedef __int128 Wide;
    // Cross-multiplies distanceA / countA² < distanceB / countB² in 128-bit arithmetic, wider than
    // the 64-bit inputs, so no division rounds the comparison.
    return static_cast<Wide>(distanceA) * b.count * b.count <
           static_cast<Wide>(distanceB) * a.count * a.count;
}

// The positions in `members` of the picks: the medoid, then one member per cluster centre.
static std::vector<size_t> pickInClass(const std::vector<const CellGrid*>& members, int perClass,
                                       uint64_t stream) {
    const size_t n = members.size();
    // Members are packed once, so the n² distances of the medoid search are only popcounts.
    std::vector<std::vector<uint64_t>> packed;
    for (const CellGrid* grid : members)
        packed.push_back(packCells(*grid));
    size_t medoid = 0;
    int64_t best = -1;
    // The medoid has the least total Hamming distance to all members; strict < keeps the earliest
    // one on ties.
    for (size_t i = 0; i < n; ++i) {
        int64_t total = 0;
        for (size_t j = 0; j < n; ++j)
            total += hamming(packed[i], packed[j]);
        if (best < 0 || total < best) {
            best = total;
            medoid = i;
        }
    }
    std::vector<size_t> picks{medoid};
    // The other perClass - 1 picks come from k-means over the cells with that many clusters;
    // perClass 1 returns only the medoid.
    const size_t clusters = static_cast<size_t>(perClass) - 1;
    if (clusters == 0) return picks;
    // Seeded start: the first members of a shuffled order are the first centres.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Centres start as the first members of a seeded order, so they are distinct members. The
    // caller makes sure n is at least perClass.
    seededShuffle(order, stream);
    std::vector<Centre> centres(clusters);
    for (size_t c = 0; c < clusters; ++c)
        centres[c].sums.assign(members[order[c]]->cells.begin(), members[order[c]]->cells.end());
    // Every assignment starts at `clusters`, which is no real cluster, so the first round always
    // counts as a change.
    std::vector<size_t> assigned(n, clusters);
    // Runs at most 100 rounds and stops as soon as a round changes no assignment.
    for (int round = 0; round < 100; ++round) {
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            size_t nearest = 0;
            int64_t nearestDistance = scaledDistance(*members[i], centres[0]);
            for (size_t c = 1; c < clusters; ++c) {
                const int64_t distance = scaledDistance(*members[i], centres[c]);
                // Since nearer is strict, ties stay with the lower-numbered centre.
                if (nearer(distance, centres[c], nearestDistance, centres[nearest])) {
                    nearest = c;
                    nearestDistance = distance;
                }
            }
            changed = changed || assigned[i] != nearest;
            assigned[i] = nearest;
        }
        if (!changed) break;
        // Each centre is rebuilt as the exact sum and count of its members, so no rounding builds
        // up from round to round.
        for (size_t c = 0; c < clusters; ++c) {
            Centre next{std::vector<int64_t>(centres[c].sums.size(), 0), 0};
            for (size_t i = 0; i < n; ++i) {
                if (assigned[i] != c) continue;
                ++next.count;
                for (size_t k = 0; k < next.sums.size(); ++k)
                    next.sums[k] += members[i]->cells[k];
            }
            if (next.count > 0) centres[c] = std::move(next);  // an empty cluster keeps its centre
        }
    }
    // Each centre is represented by its nearest member not yet picked, the medoid included, so all
    // picks differ. Because n is at least perClass, a free member always remains. Distances to one
    // centre share its count and compare directly; ties go to the lowest position.
    for (size_t c = 0; c < clusters; ++c) {
        size_t nearest = n;
        int64_t nearestDistance = 0;
        for (size_t i = 0; i < n; ++i) {
            if (std::find(picks.begin(), picks.end(), i) != picks.end()) continue;
            const int64_t distance = scaledDistance(*members[i], centres[c]);
            if (nearest == n || distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        picks.push_back(nearest);
    }
    return picks;
}

bool pickPrototypes(const LabelledPatterns& pool, int perClass, uint32_t seed,
                    LabelledPatterns& out, std::string& error) {
    std::vector<std::string> classes;
    std::map<std::string, std::vector<size_t>> members;
    // Classes keep the order of their first appearance, not a sorted order; `members` holds each
    // class's positions in the pool.
    for (size_t i = 0; i < pool.grids.size(); ++i) {
        auto& list = members[pool.labels[i]];
        if (list.empty()) classes.push_back(pool.labels[i]);
        list.push_back(i);
    }
    if (classes.empty()) {
        error = "no patterns to pick from";
        return false;
    }
    // All patterns must share the first one's size, because packCells, hamming and the centres
    // compare cells position by position.
    for (const CellGrid& grid : pool.grids) {
        if (grid.width != pool.grids[0].width || grid.height != pool.grids[0].height) {
            error = grid.origin + ": the patterns to pick from must have one size";
            return false;
        }
    }
    for (const std::string& label : classes) {
        const std::vector<size_t>& indices = members[label];
        // A class needs at least perClass patterns so that its picks can all differ.
        if (indices.size() < static_cast<size_t>(perClass)) {
            error = "class '" + label + "' has " + std::to_string(indices.size()) + " patterns; " +
                    std::to_string(perClass) + " are to be picked";
            return false;
        }
        std::vector<const CellGrid*> grids;
        for (size_t i : indices)
            grids.push_back(&pool.grids[i]);
        // Each class uses its own stream from the seed and its name. Its picks enter `out` in
        // pickInClass order, medoid first.
        for (size_t pick : pickInClass(grids, perClass, classStream(seed, label))) {
            out.grids.push_back(pool.grids[indices[pick]]);
            out.labels.push_back(label);
        }
    }
    return true;
}

// ---------------------------------------------------------------- all or nothing
// The readers above append as they go: a source refused part-way takes back what it had added,
// so a refused source adds no image.
template <typename Read>
static bool allOrNothing(std::vector<LabelledImage>& out, Read read) {
    // The size is recorded first; on failure the vector is cut back to it, dropping what the
    // reader appended, while `error` keeps the reader's message.
    const size_t before = out.size();
    if (read()) return true;
    out.resize(before);
    return false;
}

bool readIdxSet(const std::string& name, const std::string& images, const std::string& labelsName,
                const std::string& labels, std::vector<LabelledImage>& out, std::string& error) {
    // The IDX images and labels are kept only if the whole set reads.
    return allOrNothing(out,
                        [&] { return appendIdxSet(name, images, labelsName, labels, out, error); });
}

bool readCsvSet(const std::string& name, const std::string& text, const ImportOptions& options,
                std::vector<LabelledImage>& out, std::string& error) {
    // CSV rows are kept only if every row reads.
    return allOrNothing(out, [&] { return appendCsvSet(name, text, options, out, error); });
}

bool readNpySet(const std::string& name, const std::string& images, const std::string& labelsName,
                const std::string& labels, const ImportOptions& options,
                std::vector<LabelledImage>& out, std::string& error) {
    // The .npy images and labels are kept only if the whole set reads.
    return allOrNothing(
        out, [&] { return appendNpySet(name, images, labelsName, labels, options, out, error); });
}

bool readFolderSet(const std::string& path, std::vector<LabelledImage>& out, std::string& error) {
    // A folder's images are kept only if every class folder and file reads.
    return allOrNothing(out, [&] { return appendFolderSet(path, out, error); });
}
