// The small stroked font: Hershey Simplex glyphs scaled to the program's text sizes, drawn as
// one-pixel lines in the drawing colour.
//
// Scale. At size s the capital height is H = 2s - 1 pixels (7, 9, 11 at sizes 4, 5, 6): the
// 21 font units from the top of a capital to the baseline map to H - 1 pixel steps, so a
// capital's strokes cover exactly H rows. Horizontally a font unit is H / 21 pixels, a little
// wider than tall, so that the fixed table layouts line up with their columns. Every character
// advances by its own rounded width, so the width of a text is the sum of its characters'.
// Rounding is to nearest, halves upwards, in integers only.
//
// Sections: scale, glyph lookup, measuring, drawing, placement.
#include <algorithm>

#include "platform/font.h"
#include "platform/graphics.h"

// ---------------------------------------------------------------- scale
namespace {

constexpr int FONT_CAP_UNITS = STROKE_BASELINE - STROKE_CAP_TOP;  // 21
constexpr int SMALLEST_SIZE = 1;
constexpr int LARGEST_SIZE = 20;

struct StrokeScale {
    int horizontal;  // pixels per FONT_CAP_UNITS font units across
    int vertical;    // pixels per FONT_CAP_UNITS font units down
};

int capitalHeight(int size) {
    return std::max(3, 2 * std::clamp(size, SMALLEST_SIZE, LARGEST_SIZE) - 1);
}

StrokeScale scaleForSize(int size) {
    const int height = capitalHeight(size);
    return {height, height - 1};
}

// units * numerator / FONT_CAP_UNITS rounded to nearest, halves upwards (also when negative).
int scaleUnits(int units, int numerator) {
    const int twice = 2 * units * numerator + FONT_CAP_UNITS;
    const int divisor = 2 * FONT_CAP_UNITS;
    return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
}

// ---------------------------------------------------------------- glyph lookup
// Code page 437 accented letters drawn as their base letter; the horizontal line 0xC4 is a
// stroke across the whole width of a hyphen at the hyphen's height, so that a run of them draws
// one unbroken rule; other bytes outside 32..126 draw nothing and advance like a space.
constexpr unsigned char HORIZONTAL_RULE = 0xC4;
constexpr char ACCENTED_BASE[0xA6 - 0x80] = {
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A', 'E', 0,   0,
    'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 0,   0,   0,   0,   0,   'a', 'i', 'o', 'u', 'n', 'N'};

const StrokeGlyph* glyphFor(unsigned char c) {
    if (c == HORIZONTAL_RULE) c = '-';
    if (c >= 0x80 && c < 0xA6 && ACCENTED_BASE[c - 0x80] != 0)
        c = static_cast<unsigned char>(ACCENTED_BASE[c - 0x80]);
    if (c < STROKE_FIRST_CHAR || c > STROKE_LAST_CHAR) return nullptr;
    return &STROKE_GLYPHS[c - STROKE_FIRST_CHAR];
}

const StrokeGlyph& spaceGlyph() {
    return STROKE_GLYPHS[' ' - STROKE_FIRST_CHAR];
}

// ---------------------------------------------------------------- measuring
int characterAdvance(unsigned char c, const StrokeScale& scale) {
    const StrokeGlyph* glyph = glyphFor(c);
    const StrokeGlyph& g = glyph != nullptr ? *glyph : spaceGlyph();
    return scaleUnits(g.right - g.left, scale.horizontal);
}

int widthAtSize(std::string_view text, int size) {
    const StrokeScale scale = scaleForSize(size);
    int width = 0;
    for (char c : text)
        width += characterAdvance(static_cast<unsigned char>(c), scale);
    return width;
}

// ---------------------------------------------------------------- drawing
// Draws one glyph with its cell's left edge at penX and its baseline on row baseline.
void drawGlyph(const StrokeGlyph& glyph, int penX, int baseline, const StrokeScale& scale) {
    bool penDown = false;
    int lastX = 0, lastY = 0;
    for (int i = 0; i < glyph.pointCount; ++i) {
        const StrokePoint& p = STROKE_POINTS[glyph.firstPoint + i];
        if (p.x == STROKE_PEN_UP) {
            penDown = false;
            continue;
        }
        const int x = penX + scaleUnits(p.x - glyph.left, scale.horizontal);
        const int y = baseline + scaleUnits(p.y - STROKE_BASELINE, scale.vertical);
        if (penDown) line(lastX, lastY, x, y);
        lastX = x;
        lastY = y;
        penDown = true;
    }
}

void drawText(int left, int baseline, std::string_view text, int size) {
    const StrokeScale scale = scaleForSize(size);
    int penX = left;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const int advance = characterAdvance(c, scale);
        if (c == HORIZONTAL_RULE) {
            const int y = baseline + scaleUnits(-STROKE_BASELINE, scale.vertical);
            line(penX, y, penX + advance - 1, y);
        } else if (const StrokeGlyph* glyph = glyphFor(c)) {
            drawGlyph(*glyph, penX, baseline, scale);
        }
        penX += advance;
    }
}

// ---------------------------------------------------------------- placement
// The left edge for a horizontal justification of a text of the given width at x.
int leftEdge(int x, int width, int horiz) {
    if (horiz == CENTER_TEXT) return x - width / 2;
    if (horiz == RIGHT_TEXT) return x - width;
    return x;
}

// The baseline row for a vertical justification at y: BOTTOM_TEXT puts the baseline on y,
// TOP_TEXT the top row of the capitals, CENTER_TEXT the middle row of the capitals.
int baselineRow(int y, int height, int vert) {
    if (vert == TOP_TEXT) return y + height - 1;
    if (vert == CENTER_TEXT) return y + (height - 1) / 2;
    return y;
}

}  // namespace

int textWidth(std::string_view text) {
    return widthAtSize(text, getTextSettings().size);
}

int textHeight(std::string_view) {
    return capitalHeight(getTextSettings().size);
}

void outTextXY(int x, int y, std::string_view text) {
    const TextSettings settings = getTextSettings();
    const int width = widthAtSize(text, settings.size);
    const int height = capitalHeight(settings.size);
    drawText(leftEdge(x, width, settings.horiz), baselineRow(y, height, settings.vert), text,
             settings.size);
}

void outText(std::string_view text) {
    outTextXY(getX(), getY(), text);
    if (getTextSettings().horiz == LEFT_TEXT) moveRel(textWidth(text), 0);
}
