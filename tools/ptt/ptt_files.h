// Reading whole files, and writing files through the program's safe save, so that a file appears
// complete or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/patterns.h"

// Reads a regular file of at most `maxBytes` bytes; false with a one-line reason otherwise.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error);

// The first bytes of a regular file, at most `count` of them; empty when it cannot be read.
std::string readFileHead(const std::string& path, size_t count);

// Writes the pattern file of `patterns` (files/patterns' writer), or `bytes` as they are, to
// `path`; false with a one-line reason, `path` then left as it was.
bool savePatterns(const std::string& path, const std::vector<Pattern>& patterns,
                  std::string& error);
bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
