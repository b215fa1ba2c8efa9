// Pattern records, the pattern file reader and the file error messages of every file format.
#include "files/patterns.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <utility>

#include "engine/callbacks.h"
#include "engine/work_state.h"
#include "files/text_io.h"

PatternSet trainSet;
PatternSet inputSet;

namespace {

constexpr uint32_t CHECKSUM_MODULUS = 30000;
constexpr const char* PATTERN_MAGIC = "ptt";

// Closes the file on every way out of the reader.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

// Reads one byte; false at the end of the file or on a read failure.
bool readByte(std::FILE* file, uint8_t& byte) {
    int c = std::fgetc(file);
    if (c == EOF) return false;
    byte = static_cast<uint8_t>(c);
    return true;
}

// Bytes left between the current position and the end of a regular file; -1 when unknown (a
// pipe or device, read as it comes: the pattern limits already bound what it can allocate).
long long bytesLeft(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    long position = std::ftell(file);
    if (position < 0) return -1;
    return static_cast<long long>(info.st_size) - position;
}

// The set refuses files with more patterns than its records.
void reportTooManyPatterns(const std::string& fileName) {
    reportEngineError("Too many patterns in " + fileName +
                      " file. A pattern file may hold at most " + std::to_string(MAX_PATTERNS) +
                      " patterns.");
}

// The header fields after the magic: width, height and the number of patterns.
struct PatternHeader {
    int width = 0;
    int height = 0;
    int count = 0;
};

// Reads and checks the seven header bytes, adding each to `sum`; 0 or the error kind.
int readHeader(std::FILE* file, PatternHeader& header, uint32_t& sum) {
    uint8_t byte = 0;
    for (int i = 0; i < 3; ++i) {
        if (!readByte(file, byte)) return FILE_READ_ERROR;
        sum += byte;
        if (byte != static_cast<uint8_t>(PATTERN_MAGIC[i])) return FILE_NOT_PATTERN;
    }
    if (!readByte(file, byte)) return FILE_READ_ERROR;
    sum += byte;
    header.width = byte;
    if (header.width > MAX_PATTERN_WIDTH) return FILE_OVERSIZED_PATTERNS;
    uint8_t low = 0;
    uint8_t high = 0;
    if (!readByte(file, byte) || !readByte(file, low) || !readByte(file, high)) {
        return FILE_READ_ERROR;
    }
    sum += byte;
    sum += low;
    sum += high;
    header.height = byte;
    header.count = high * 256 + low;
    return 0;
}

// Reads `count` patterns into `patterns`, adding every byte to `sum` modulo 30000.
int readBitmaps(std::FILE* file, const PatternHeader& header, std::vector<Pattern>& patterns,
                uint32_t& sum) {
    int bytes = patternBytes(header.width, header.height);
    // A file too short for its patterns fails before anything is allocated.
    long long left = bytesLeft(file);
    if (left >= 0 && left < static_cast<long long>(bytes) * header.count) return FILE_READ_ERROR;
    patterns.resize(header.count);
    for (Pattern& pattern : patterns) {
        initPattern(pattern, header.width, header.height);
        if (std::fread(pattern.bits.data(), 1, pattern.bits.size(), file) != pattern.bits.size()) {
            return FILE_READ_ERROR;
        }
        for (uint8_t byte : pattern.bits)
            sum = (sum + byte) % CHECKSUM_MODULUS;
    }
    return 0;
}

// Reads the two checksum bytes (high byte first) and compares them with `sum`.
int readChecksum(std::FILE* file, uint32_t sum) {
    uint8_t high = 0;
    uint8_t low = 0;
    if (!readByte(file, high) || !readByte(file, low)) return FILE_READ_ERROR;
    if (high != sum / 256 || low != sum % 256) return FILE_BAD_CHECKSUM;
    return 0;
}

// Replaces the set's patterns by the ones just read.
void commitPatterns(PatternSet& set, std::vector<Pattern>& patterns) {
    for (int p = 0; p < MAX_PATTERNS; ++p) {
        set.patterns[p] =
            p < static_cast<int>(patterns.size()) ? std::move(patterns[p]) : Pattern{};
    }
    set.count = static_cast<int16_t>(patterns.size());
}

}  // namespace

int patternBytes(int width, int height) {
    return width * height / 8 + 1;
}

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

int readPatternFile(PatternSet& set, const std::string& fileName) {
    FileCloser closer{openFileForReading(fileName)};
    if (closer.file == nullptr) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return 1;
    }
    uint32_t sum = 0;
    PatternHeader header;
    std::vector<Pattern> patterns;
    int kind = readHeader(closer.file, header, sum);
    if (kind == 0 && header.count > MAX_PATTERNS) {
        reportTooManyPatterns(fileName);
        return 1;
    }
    if (kind == 0) kind = readBitmaps(closer.file, header, patterns, sum);
    if (kind == 0) kind = readChecksum(closer.file, sum);
    if (kind != 0) {
        reportFileError(static_cast<FileErrorKind>(kind), fileName);
        return 1;
    }
    commitPatterns(set, patterns);
    explorerState.currentPattern = 0;
    return 0;
}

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
