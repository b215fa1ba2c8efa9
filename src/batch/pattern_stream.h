// A pattern file read a few patterns at a time, for sets larger than a pattern set holds: the
// header counts up to 65535 patterns, and only the patterns being recognised are in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/patterns.h"

class PatternStream {
public:
    PatternStream() = default;
    ~PatternStream();
    PatternStream(const PatternStream&) = delete;
    PatternStream& operator=(const PatternStream&) = delete;

    // Opens the file (exactly as named) and checks all of it as the pattern file reader does,
    // in its order: the "ptt" bytes, the width limit, the length, the checksum. The number of
    // patterns is not limited. False after the reader's message for the fault.
    bool open(const std::string& fileName);
    // Reads up to `most` of the patterns not yet read into `patterns` (replacing what it held);
    // false after the reading error when the file changed under it.
    bool next(std::vector<Pattern>& patterns, int most);

    int count() const { return count_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int read() const { return read_; }  // patterns handed out so far
    const std::string& fileName() const { return fileName_; }

private:
    std::FILE* file_ = nullptr;
    std::string fileName_;
    int width_ = 0;
    int height_ = 0;
    int count_ = 0;
    int read_ = 0;
    void close();
};
