/*
 * Streams a pattern file in batches. open checks the whole file in one pass: the header, every
 * pattern byte and the two checksum bytes after them. It then seeks back to the first pattern, so
 * each next call hands out the following patterns in file order. The open FILE is the only state
 * the two share. close runs on every failure and in the destructor, so once anything fails, next
 * reports a read error.
 */
#include "batch/pattern_stream.h"

#include <algorithm>
#include <span>

#include "files/text_io.h"

PatternStream::~PatternStream() {
    close();
}

// Nulls the handle after closing, so a second close (from fail and then the destructor) does
// nothing.
void PatternStream::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool PatternStream::open(const std::string& fileName) {
    close();
    fileName_ = fileName;
    // Resets the counts before anything can fail, so a stream whose open failed reports zero
    // patterns.
    count_ = read_ = width_ = height_ = 0;
    file_ = openFileForReading(fileName);
    if (file_ == nullptr) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return false;
    }
    // Each fault closes the stream before the message, leaving it unusable until the next open.
    auto fail = [&](PatternFileFault fault) {
        close();
        reportPatternFileFault(fault, fileName);
        return false;
    };
    // The header as the reader judges it, but for the number of patterns, which is not limited.
    uint8_t header[PATTERN_HEADER_BYTES];
    // A short header passes fewer bytes in the span, and decodePatternHeader judges that length.
    const size_t headerRead = std::fread(header, 1, sizeof header, file_);
    DecodedPatternFile decoded;
    if (!decodePatternHeader(std::span<const uint8_t>(header, headerRead), decoded) ||
        decoded.fault == PATTERN_FILE_OVERSIZED) {
        return fail(decoded.fault);
    }
    width_ = decoded.width;
    height_ = decoded.height;
    count_ = decoded.count;
    // The header is summed at offset 0 and each chunk at its place in the file, header length plus
    // the pattern bytes already read, so splitting into 64 KiB chunks does not change the sum.
    unsigned sum = continuePatternChecksum(0, std::span<const uint8_t>(header), 0);
    // The whole file once, for its length and checksum, before any pattern is used.
    const size_t patternBytesTotal =
        static_cast<size_t>(count_) * static_cast<size_t>(patternBytes(width_, height_));
    size_t left = patternBytesTotal;
    uint8_t buffer[65536];
    while (left > 0) {
        const size_t want = left < sizeof buffer ? left : sizeof buffer;
        const size_t got = std::fread(buffer, 1, want, file_);
        // Computed before left shrinks, this is the file offset of the chunk's first byte.
        const size_t offset = PATTERN_HEADER_BYTES + (patternBytesTotal - left);
        sum = continuePatternChecksum(sum, std::span<const uint8_t>(buffer, got), offset);
        if (got < want) return fail(PATTERN_FILE_CUT_SHORT);
        left -= got;
    }
    const int high = std::fgetc(file_);
    const int low = high == EOF ? EOF : std::fgetc(file_);
    if (low == EOF) return fail(PATTERN_FILE_CUT_SHORT);
    // The stored checksum is two bytes, high first: a sum of 300 must be followed by 1 and 44.
    if (static_cast<unsigned>(high) != sum / 256 || static_cast<unsigned>(low) != sum % 256) {
        return fail(PATTERN_FILE_BAD_CHECKSUM);
    }
    // Rewinds to just past the header, so the first next call starts at pattern 0.
    if (std::fseek(file_, PATTERN_HEADER_BYTES, SEEK_SET) != 0) return fail(PATTERN_FILE_CUT_SHORT);
    return true;
}

bool PatternStream::next(std::vector<Pattern>& patterns, int most) {
    // Zero or a negative count once every pattern has been read; the vector then comes back empty
    // with true.
    const int take = std::min(most, count_ - read_);
    patterns.resize(static_cast<size_t>(std::max(take, 0)));
    const size_t bytes = static_cast<size_t>(patternBytes(width_, height_));
    for (Pattern& pattern : patterns) {
        // Patterns already of the file's size keep their storage and are overwritten in place.
        if (pattern.width != width_ || pattern.height != height_) {
            initPattern(pattern, width_, height_);
        }
        // A stream closed by an earlier failure also lands here. Patterns read before a failure
        // stay counted in read_.
        if (file_ == nullptr || std::fread(pattern.bits.data(), 1, bytes, file_) != bytes) {
            reportFileError(FILE_READ_ERROR, fileName_);
            close();
            return false;
        }
        ++read_;
    }
    return true;
}
