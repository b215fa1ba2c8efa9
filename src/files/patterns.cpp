// Pattern records, the pattern file format (decoder, encoder, reader, writer) and the file error
// messages of every file format.
#include "files/patterns.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "engine/callbacks.h"
#include "engine/work_state.h"
#include "files/text_io.h"

// The train and input pattern sets that readPatternFile and loadStartupPatterns fill.
PatternSet trainSet;
PatternSet inputSet;

namespace {

// Past the header, the running checksum is reduced by this after every byte, so it stays below
// 30000 and fits the two stored checksum bytes.
constexpr uint32_t CHECKSUM_MODULUS = 30000;
constexpr const char* PATTERN_MAGIC = "ptt";

// Closes the file on every way out of the reader.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

// Bytes left between the current position and the end of a regular file; -1 when unknown (a
// pipe or device, read as it comes).
long long bytesLeft(std::FILE* file) {
    // The position is taken into account, so a 100-byte file read up to byte 40 has 60 left.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    long position = std::ftell(file);
    if (position < 0) return -1;
    return static_cast<long long>(info.st_size) - position;
}

// Appends to `image` what the file holds up to `total` bytes in all; less at the end of the
// file or on a read failure. A regular file too short is read only as far as it goes.
void readUpTo(std::FILE* file, std::vector<uint8_t>& image, size_t total) {
    // `total` is the length the image should reach, not an increment. With an image of 7 bytes, a
    // total of 50 and 20 bytes left in the file, only 20 are asked for, so a header that claims a
    // large body does not make a short regular file allocate for it.
    if (image.size() >= total) return;
    size_t wanted = total - image.size();
    long long left = bytesLeft(file);
    if (left >= 0 && static_cast<unsigned long long>(left) < wanted) {
        wanted = static_cast<size_t>(left);
    }
    size_t before = image.size();
    image.resize(before + wanted);
    size_t got = std::fread(image.data() + before, 1, wanted, file);
    // A short or failed read shrinks the image back to the bytes actually got.
    image.resize(before + got);
}

// Notes `fault` unless an earlier one was found.
void noteFault(DecodedPatternFile& decoded, PatternFileFault fault) {
    // The first fault found is the one reported.
    if (decoded.fault == PATTERN_FILE_ACCEPTED) decoded.fault = fault;
}

}  // namespace

// The magic bytes are checked one at a time: a buffer that ends while it still matches is cut
// short, and a mismatch means the file is no pattern file. The function returns true whenever the
// whole header is present, even after an oversized or too-many fault, and headerRead then marks
// width, height and count as valid.
bool decodePatternHeader(std::span<const uint8_t> bytes, DecodedPatternFile& decoded) {
    for (size_t i = 0; i < 3; ++i) {
        if (i >= bytes.size()) {
            decoded.fault = PATTERN_FILE_CUT_SHORT;
            return false;
        }
        if (bytes[i] != static_cast<uint8_t>(PATTERN_MAGIC[i])) {
            decoded.fault = PATTERN_FILE_NOT_PATTERN;
            return false;
        }
    }
    if (bytes.size() < 4) {
        decoded.fault = PATTERN_FILE_CUT_SHORT;
        return false;
    }
    // The width is judged as soon as it is read, before the rest of the header.
    if (bytes[3] > MAX_PATTERN_WIDTH) decoded.fault = PATTERN_FILE_OVERSIZED;
    if (bytes.size() < PATTERN_HEADER_BYTES) {
        noteFault(decoded, PATTERN_FILE_CUT_SHORT);
        return false;
    }
    decoded.headerRead = true;
    decoded.width = bytes[3];
    decoded.height = bytes[4];
    // The count is little-endian: byte 5 = 44 and byte 6 = 1 give 300.
    decoded.count = bytes[6] * 256 + bytes[5];
    if (decoded.count > MAX_PATTERNS) noteFault(decoded, PATTERN_FILE_TOO_MANY);
    return true;
}

namespace {

// Replaces the set's patterns by the ones just read.
void commitPatterns(PatternSet& set, std::vector<Pattern>& patterns) {
    // Every record up to MAX_PATTERNS is overwritten; records past the new count become empty
    // Patterns and keep nothing of the old set.
    for (int p = 0; p < MAX_PATTERNS; ++p) {
        set.patterns[p] =
            p < static_cast<int>(patterns.size()) ? std::move(patterns[p]) : Pattern{};
    }
    set.count = static_cast<int16_t>(patterns.size());
}

}  // namespace

// Always one byte more than the whole bytes the bits fill: 16 x 16 is 256 bits and 33 bytes, 5 x 5
// is 25 bits and 4 bytes.
int patternBytes(int width, int height) {
    return width * height / 8 + 1;
}

// Bits run row by row, most significant bit first. Width 10, column 3, row 2 is bit 23: byte 2,
// mask 0x01. False outside the pattern or past the stored bytes.
bool patternCellBit(const Pattern& pattern, int column, int row, size_t& byte, uint8_t& mask) {
    if (column < 0 || row < 0 || column >= pattern.width || row >= pattern.height) return false;
    const size_t bit = static_cast<size_t>(row) * pattern.width + column;
    byte = bit / 8;
    mask = static_cast<uint8_t>(0x80u >> (bit % 8));
    return byte < pattern.bits.size();
}

int patternCell(const Pattern& pattern, int column, int row) {
    size_t byte = 0;
    uint8_t mask = 0;
    if (!patternCellBit(pattern, column, row, byte, mask)) return 0;
    return (pattern.bits[byte] & mask) != 0 ? 1 : 0;
}

// A failed allocation ends the program with code 1. decodePatternFile overwrites every byte set
// here.
void initPattern(Pattern& pattern, int width, int height) {
    pattern.width = static_cast<int16_t>(width);
    pattern.height = static_cast<int16_t>(height);
    pattern.cellPixels = 5;
    pattern.gridGap = 1;
    try {
        pattern.bits.assign(static_cast<size_t>(patternBytes(width, height)), 0xA0);
    } catch (const std::bad_alloc&) {
        engineMemoryExhausted(
            "There is not enough memory for patterns. Sorry, I have to exit. Please prepare more "
            "memory.",
            1);
    }
}

// Header, then count equal blocks of patternBytes, then the checksum; 3 patterns of 16 x 16 take
// 99 bytes between header and checksum.
size_t patternFileBytes(int width, int height, int count) {
    return PATTERN_HEADER_BYTES + static_cast<size_t>(count) * patternBytes(width, height) +
           PATTERN_CHECKSUM_BYTES;
}

unsigned patternChecksum(std::span<const uint8_t> bytes) {
    return continuePatternChecksum(0, bytes, 0);
}

// `offset` is the file position of bytes[0], so a checksum can be continued chunk by chunk. Header
// bytes are summed unreduced; every later byte is reduced with sum = (sum + b) % 30000.
unsigned continuePatternChecksum(unsigned sum, std::span<const uint8_t> bytes, size_t offset) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        sum += bytes[i];
        if (offset + i >= PATTERN_HEADER_BYTES) sum %= CHECKSUM_MODULUS;
    }
    return sum;
}

// Patterns are decoded until the data runs out; a cut-short file returns the patterns decoded so
// far, and complete is set only once the checksum bytes are present. Bytes after the checksum are
// counted in extraBytes without being a fault.
DecodedPatternFile decodePatternFile(std::span<const uint8_t> bytes) {
    DecodedPatternFile decoded;
    if (!decodePatternHeader(bytes, decoded)) return decoded;
    const size_t bytesEach = static_cast<size_t>(patternBytes(decoded.width, decoded.height));
    size_t offset = PATTERN_HEADER_BYTES;
    for (int p = 0; p < decoded.count; ++p) {
        // offset only grows after this check succeeds, so it never passes the buffer's size and
        // the subtraction cannot wrap.
        if (bytes.size() - offset < bytesEach) {
            noteFault(decoded, PATTERN_FILE_CUT_SHORT);
            return decoded;
        }
        Pattern& pattern = decoded.patterns.emplace_back();
        initPattern(pattern, decoded.width, decoded.height);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytesEach,
                    pattern.bits.begin());
        offset += bytesEach;
    }
    if (bytes.size() - offset < PATTERN_CHECKSUM_BYTES) {
        noteFault(decoded, PATTERN_FILE_CUT_SHORT);
        return decoded;
    }
    decoded.complete = true;
    // Stored high byte first, as encodePatternFile writes it.
    decoded.storedChecksum = bytes[offset] * 256u + bytes[offset + 1];
    decoded.computedChecksum = patternChecksum(bytes.first(offset));
    decoded.extraBytes = bytes.size() - offset - PATTERN_CHECKSUM_BYTES;
    if (decoded.storedChecksum != decoded.computedChecksum) {
        noteFault(decoded, PATTERN_FILE_BAD_CHECKSUM);
    }
    return decoded;
}

// Width and height come from the first pattern, and an empty list gives a 0 x 0 header with count
// 0. Each pattern is cut or zero-padded to exactly patternBytes.
std::vector<uint8_t> encodePatternFile(const std::vector<Pattern>& patterns) {
    const int width = patterns.empty() ? 0 : patterns.front().width;
    const int height = patterns.empty() ? 0 : patterns.front().height;
    const size_t count = patterns.size();
    const size_t bytesEach = static_cast<size_t>(patternBytes(width, height));
    std::vector<uint8_t> file(PATTERN_MAGIC, PATTERN_MAGIC + 3);
    file.reserve(patternFileBytes(width, height, static_cast<int>(count)));
    for (size_t field :
         {static_cast<size_t>(width), static_cast<size_t>(height), count & 0xFF, count >> 8}) {
        file.push_back(static_cast<uint8_t>(field));
    }
    for (const Pattern& pattern : patterns) {
        const size_t stored = std::min(bytesEach, pattern.bits.size());
        file.insert(file.end(), pattern.bits.begin(),
                    pattern.bits.begin() + static_cast<std::ptrdiff_t>(stored));
        file.resize(file.size() + (bytesEach - stored), 0);
    }
    const unsigned sum = patternChecksum(file);
    file.push_back(static_cast<uint8_t>(sum / 256));
    file.push_back(static_cast<uint8_t>(sum % 256));
    return file;
}

// The file is read in two steps. First only the header is read; when it is accepted and only the
// body is missing, the fault is PATTERN_FILE_CUT_SHORT, and the file is then read up to the size
// the header gives and decoded again from the start. Bytes past that size are never read.
int readPatternFile(PatternSet& set, const std::string& fileName) {
    FileCloser closer{openFileForReading(fileName)};
    if (closer.file == nullptr) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return 1;
    }
    // The header first: it says how much more there is to read (at most
    // MAX_PATTERN_FILE_BYTES in all once it is accepted), so a pipe or a device is never read
    // beyond the checksum.
    std::vector<uint8_t> image;
    readUpTo(closer.file, image, PATTERN_HEADER_BYTES);
    DecodedPatternFile decoded = decodePatternFile(image);
    if (decoded.headerRead && decoded.fault == PATTERN_FILE_CUT_SHORT) {
        readUpTo(closer.file, image,
                 patternFileBytes(decoded.width, decoded.height, decoded.count));
        decoded = decodePatternFile(image);
    }
    if (decoded.fault != PATTERN_FILE_ACCEPTED) {
        reportPatternFileFault(decoded.fault, fileName);
        return 1;
    }
    commitPatterns(set, decoded.patterns);
    // Only a successful read resets the current pattern.
    explorerState.currentPattern = 0;
    return 0;
}

int writePatternFile(const std::string& fileName, const std::vector<Pattern>& patterns) {
    return saveBinaryFile(fileName, encodePatternFile(patterns));
}

// A failed read sets the count to 0 and stores no file name; the old records stay untouched behind
// that count.
int loadStartupPatterns(PatternSet& set, const std::string& fileName) {
    if (readPatternFile(set, fileName) != 0) {
        set.count = 0;
        return 1;
    }
    // Upper case for ASCII letters only: other bytes (UTF-8 names) are kept as they are.
    std::string name = fileName;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    set.fileName = name;
    explorerState.currentPattern = 0;
    return 0;
}

// A kind the switch does not name gives an empty text, which reportFileError drops without a
// report.
std::string fileErrorText(FileErrorKind kind, const std::string& fileName) {
    switch (kind) {
        case FILE_WRITE_ERROR:
            return fileName + " file writing  error.";
        case FILE_READ_ERROR:
            return fileName + " file reading error.";
        case FILE_CANNOT_OPEN:
            return "I can't open " + fileName + " file.";
        case FILE_NOT_PATTERN:
            return fileName + " file isn't a .ptt file!";
        case FILE_BAD_CHECKSUM:
            return "The checksum is wrong in " + fileName + " file.";
        case FILE_OVERSIZED_PATTERNS:
            return "Oversized patterns. The size of the patterns is greater then " +
                   std::to_string(MAX_PATTERN_WIDTH) + ".";
    }
    return "";
}

void reportFileError(FileErrorKind kind, const std::string& fileName) {
    std::string text = fileErrorText(kind, fileName);
    if (!text.empty()) reportEngineError(text);
}

void reportPatternFileFault(PatternFileFault fault, const std::string& fileName) {
    if (fault == PATTERN_FILE_TOO_MANY) {
        // The set refuses files with more patterns than its records.
        reportEngineError("Too many patterns in " + fileName +
                          " file. A pattern file may hold at most " + std::to_string(MAX_PATTERNS) +
                          " patterns.");
        return;
    }
    // Other faults are passed on as the FileErrorKind of the same numeric value.
    reportFileError(static_cast<FileErrorKind>(fault), fileName);
}
