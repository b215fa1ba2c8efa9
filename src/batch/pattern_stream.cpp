#include "batch/pattern_stream.h"

#include <algorithm>

#include "files/text_io.h"

namespace {

constexpr unsigned CHECKSUM_MODULUS = 30000;

}  // namespace

PatternStream::~PatternStream() {
    close();
}

void PatternStream::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool PatternStream::open(const std::string& fileName) {
    close();
    fileName_ = fileName;
    count_ = read_ = width_ = height_ = 0;
    file_ = openFileForReading(fileName);
    if (file_ == nullptr) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return false;
    }
    auto fail = [&](PatternFileFault fault) {
        close();
        reportPatternFileFault(fault, fileName);
        return false;
    };
    unsigned sum = 0;
    uint8_t header[PATTERN_HEADER_BYTES];
    for (int i = 0; i < PATTERN_HEADER_BYTES; ++i) {
        const int c = std::fgetc(file_);
        if (c == EOF) return fail(PATTERN_FILE_CUT_SHORT);
        header[i] = static_cast<uint8_t>(c);
        sum += header[i];
        if (i < 3 && c != "ptt"[i]) return fail(PATTERN_FILE_NOT_PATTERN);
        if (i == 3 && c > MAX_PATTERN_WIDTH) return fail(PATTERN_FILE_OVERSIZED);
    }
    width_ = header[3];
    height_ = header[4];
    count_ = header[6] * 256 + header[5];
    // The whole file once, for its length and checksum, before any pattern is used.
    const size_t patternBytesTotal =
        static_cast<size_t>(count_) * static_cast<size_t>(patternBytes(width_, height_));
    size_t left = patternBytesTotal;
    uint8_t buffer[65536];
    while (left > 0) {
        const size_t want = left < sizeof buffer ? left : sizeof buffer;
        const size_t got = std::fread(buffer, 1, want, file_);
        for (size_t i = 0; i < got; ++i)
            sum = (sum + buffer[i]) % CHECKSUM_MODULUS;
        if (got < want) return fail(PATTERN_FILE_CUT_SHORT);
        left -= got;
    }
    const int high = std::fgetc(file_);
    const int low = high == EOF ? EOF : std::fgetc(file_);
    if (low == EOF) return fail(PATTERN_FILE_CUT_SHORT);
    if (static_cast<unsigned>(high) != sum / 256 || static_cast<unsigned>(low) != sum % 256) {
        return fail(PATTERN_FILE_BAD_CHECKSUM);
    }
    if (std::fseek(file_, PATTERN_HEADER_BYTES, SEEK_SET) != 0) return fail(PATTERN_FILE_CUT_SHORT);
    return true;
}

bool PatternStream::next(std::vector<Pattern>& patterns, int most) {
    const int take = std::min(most, count_ - read_);
    patterns.resize(static_cast<size_t>(std::max(take, 0)));
    const size_t bytes = static_cast<size_t>(patternBytes(width_, height_));
    for (Pattern& pattern : patterns) {
        if (pattern.width != width_ || pattern.height != height_) {
            initPattern(pattern, width_, height_);
        }
        if (file_ == nullptr || std::fread(pattern.bits.data(), 1, bytes, file_) != bytes) {
            reportFileError(FILE_READ_ERROR, fileName_);
            close();
            return false;
        }
        ++read_;
    }
    return true;
}
