// Reading whole files, and writing files that appear complete or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a regular file of at most `maxBytes` bytes; false with a one-line reason otherwise.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so that `path` is
// either left as it was or holds the complete new content.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error);
