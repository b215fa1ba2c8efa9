// Build-time generator: turns a PSF console font (version 1 or 2, uncompressed, with a Unicode
// map) into a C++ bitmap table indexed by code page 437 code, mapped through Unicode.
//
// Usage: psf_gen INPUT.psf OUTPUT.cpp TABLE_NAME HEIGHT
//
// Code 0 is blank. Block and shade characters the font lacks are drawn from their definition;
// other characters it lacks are drawn as its '?'. The output lists those.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/font.h"

namespace {

struct PsfFont {
    int glyphCount = 0;
    int height = 0;
    int bytesPerGlyph = 0;
    std::vector<uint8_t> bitmaps;     // glyphCount * bytesPerGlyph
    std::map<char32_t, int> glyphOf;  // Unicode -> glyph index
};

uint32_t little32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// PSF1 map: per glyph, 16-bit code points, 0xFFFE starts sequences (skipped), 0xFFFF ends.
bool readPsf1Map(const std::vector<uint8_t>& b, size_t at, PsfFont& font) {
    for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > b.size()) return false;
            const unsigned u = b[at] | b[at + 1] << 8;
            at += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) inSequence = true;
            if (!inSequence) font.glyphOf.emplace(u, glyph);
        }
    }
    return true;
}

// Decodes one UTF-8 character at b[at], advancing at; 0xFFFFFFFF on a malformed byte.
char32_t decodeUtf8(const std::vector<uint8_t>& b, size_t& at) {
    const uint8_t lead = b[at++];
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    char32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0 && at < b.size(); --extra)
        u = u << 6 | (b[at++] & 0x3F);
    return u;
}

// PSF2 map: per glyph, UTF-8 characters, 0xFE starts sequences (skipped), 0xFF ends.
bool readPsf2Map(const std::vector<uint8_t>& b, size_t at, PsfFont& font) {
    for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (at >= b.size()) return false;
            if (b[at] == 0xFF) {
                ++at;
                break;
            }
            if (b[at] == 0xFE) {
                inSequence = true;
                ++at;
                continue;
            }
            const char32_t u = decodeUtf8(b, at);
            if (!inSequence) font.glyphOf.emplace(u, glyph);
        }
    }
    return true;
}

bool readPsf(const std::vector<uint8_t>& b, PsfFont& font, std::string& error) {
    size_t mapAt = 0;
    bool psf2 = false;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        font.glyphCount = (b[2] & 1) ? 512 : 256;
        font.height = font.bytesPerGlyph = b[3];
        if (!(b[2] & 6)) return error = "no Unicode map", false;
        mapAt = 4 + static_cast<size_t>(font.glyphCount) * font.bytesPerGlyph;
        font.bitmaps.assign(b.begin() + 4, b.begin() + std::min(mapAt, b.size()));
    } else if (b.size() >= 32 && little32(b, 0) == 0x864AB572) {
        psf2 = true;
        const uint32_t headerSize = little32(b, 8), flags = little32(b, 12);
        font.glyphCount = static_cast<int>(little32(b, 16));
        font.bytesPerGlyph = static_cast<int>(little32(b, 20));
        font.height = static_cast<int>(little32(b, 24));
        if (little32(b, 28) != 8) return error = "glyphs are not 8 pixels wide", false;
        if (!(flags & 1)) return error = "no Unicode map", false;
        mapAt = headerSize + static_cast<size_t>(font.glyphCount) * font.bytesPerGlyph;
        font.bitmaps.assign(b.begin() + headerSize, b.begin() + std::min(mapAt, b.size()));
    } else {
        return error = "not a PSF font", false;
    }
    if (mapAt > b.size()) return error = "truncated glyphs", false;
    const bool mapped = psf2 ? readPsf2Map(b, mapAt, font) : readPsf1Map(b, mapAt, font);
    if (!mapped) return error = "truncated Unicode map", false;
    return true;
}

// The row of a block or shade character (U+2580..U+2593) drawn from its definition, or -1.
int blockRow(char32_t u, int row, int height) {
    switch (u) {
        case 0x2580:
            return row < height / 2 ? 0xFF : 0;  // upper half
        case 0x2584:
            return row >= height / 2 ? 0xFF : 0;  // lower half
        case 0x2588:
            return 0xFF;  // full block
        case 0x258C:
            return 0xF0;  // left half
        case 0x2590:
            return 0x0F;  // right half
        case 0x2591:
            return row % 2 ? 0x88 : 0x22;  // light shade
        case 0x2592:
            return row % 2 ? 0xAA : 0x55;  // medium shade
        case 0x2593:
            return row % 2 ? 0x77 : 0xDD;  // dark shade
        default:
            return -1;
    }
}

// One row of the cell of code page 437 code `code`.
int cellRow(const PsfFont& font, int code, int row, int height) {
    if (code == 0) return 0;
    const char32_t u = CP437_TO_UNICODE[code];
    auto found = font.glyphOf.find(u);
    if (found != font.glyphOf.end()) return font.bitmaps[found->second * font.bytesPerGlyph + row];
    if (blockRow(u, row, height) >= 0) return blockRow(u, row, height);
    auto question = font.glyphOf.find(U'?');
    const int glyph = question != font.glyphOf.end() ? question->second : 0;
    return font.bitmaps[glyph * font.bytesPerGlyph + row];
}

void writeTable(std::ostream& out, const PsfFont& font, const std::string& name, int height) {
    std::ostringstream missing;
    out << "// Generated by psf_gen from a console font. Do not edit.\n"
           "#include \"platform/font.h\"\n\n"
        << "const uint8_t " << name << "[256][" << height << "] = {\n";
    for (int code = 0; code < 256; ++code) {
        const char32_t u = CP437_TO_UNICODE[code];
        if (code != 0 && !font.glyphOf.count(u) && blockRow(u, 0, height) < 0)
            missing << " " << std::hex << code;
        out << "    {";
        for (int row = 0; row < height; ++row)
            out << cellRow(font, code, row, height) << (row + 1 < height ? ", " : "");
        out << "},\n";
    }
    out << "};\n// Drawn as '?' (not in the font):" << missing.str() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: psf_gen INPUT.psf OUTPUT.cpp TABLE_NAME HEIGHT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    PsfFont font;
    std::string error;
    if (!readPsf(bytes, font, error)) {
        std::cerr << "psf_gen: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    const int height = std::stoi(argv[4]);
    if (font.height != height || font.bytesPerGlyph != height) {
        std::cerr << "psf_gen: " << argv[1] << " is 8 x " << font.height << ", 8 x " << height
                  << " expected\n";
        return 1;
    }
    std::ostringstream text;
    writeTable(text, font, argv[3], height);
    std::ofstream out(argv[2]);
    out << text.str();
    return out ? 0 : 1;
}
