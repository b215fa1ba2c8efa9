// What dorv-ptt shows and draws: text art, the `show` report and pattern sheets as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/patterns.h"
#include "ptt_sources.h"

constexpr int DEFAULT_SHEET_CELL = 8;  // pixels per cell in a pattern sheet
constexpr int MAX_SHEET_CELL = 64;
constexpr int SHEET_COLUMNS = 10;      // patterns per row of a sheet
constexpr int MAX_SHEET_SIDE = 16384;  // larger sheets are refused

// One line per row, '#' for a set cell, '.' for a clear one, each line ending in '\n'.
std::string renderTextArt(const Pattern& pattern);

// Why the program refuses the decoded file, in one line; empty when it reads it.
std::string describeFault(const DecodedPatternFile& decoded);

// The report of `dorv-ptt show`: header, checksum verdict and every pattern as text art.
// Everything that is not a pattern is a ';' comment line, so the report can be given back
// to `dorv-ptt make`.
std::string describePatternFile(const std::string& name, const DecodedPatternFile& decoded);

// A sheet of patterns: up to SHEET_COLUMNS per row, set cells black on white, a light grid
// between cells when they are large enough, a grey border around each pattern.
bool renderPatternSheet(const std::vector<Pattern>& patterns, int cellPixels, GreyImage& sheet,
                        std::string& error);
bool encodePngImage(const GreyImage& image, std::vector<uint8_t>& bytes, std::string& error);
