// The colour text screens (80 x 25 and 80 x 50) and the code page 437 character map.
//
// Sections: state, mode, cells, writing, rendering, code page 437.
#include "platform/textscreen.h"

#include <algorithm>
#include <vector>

#include "platform/font.h"
#include "platform/graphics.h"

// ---------------------------------------------------------------- state
namespace {

constexpr int MAX_TEXT_ROWS = 50;
constexpr uint8_t BLANK_ATTRIBUTE = 0x07;  // light grey on black
constexpr int TAB_WIDTH = 8;

struct TextScreen {
    bool active = false;  // the window shows the text screen instead of the graphics surface
    int rows = 25;        // 25 or 50
    TextCell cells[MAX_TEXT_ROWS][TEXT_COLUMNS] = {};
    int cursorRow = 0;  // 0-based position of the text cursor
    int cursorColumn = 0;
    bool cursorShown = true;  // drawn as an underline in the cell's foreground colour
};

TextScreen screen;

int cellHeight() {
    return screen.rows == 25 ? 16 : 8;
}

}  // namespace

// ---------------------------------------------------------------- mode
void enterTextMode(int rows) {
    screen.rows = rows <= 25 ? 25 : MAX_TEXT_ROWS;
    screen.active = true;
    screen.cursorShown = true;
    textClear(BLANK_ATTRIBUTE);
    markFramebufferDirty();
}

// Coming back to graphics resets the viewport, like setting the graphics mode again; colours,
// fill, text settings and the palette stay as the program set them.
void leaveTextMode() {
    screen.active = false;
    setViewport(0, 0, getMaxX(), getMaxY(), true);
    clearDevice();
    markFramebufferDirty();
}

bool textModeActive() {
    return screen.active;
}
int textRows() {
    return screen.rows;
}

// ---------------------------------------------------------------- cells
void textClear(uint8_t attribute) {
    for (int row = 0; row < MAX_TEXT_ROWS; ++row)
        for (TextCell& cell : screen.cells[row])
            cell = {' ', attribute};
    screen.cursorRow = 0;
    screen.cursorColumn = 0;
    markFramebufferDirty();
}

void textPutCell(int row, int column, uint8_t character, uint8_t attribute) {
    if (row < 0 || row >= screen.rows || column < 0 || column >= TEXT_COLUMNS) return;
    screen.cells[row][column] = {character, attribute};
    markFramebufferDirty();
}

TextCell textGetCell(int row, int column) {
    if (row < 0 || row >= screen.rows || column < 0 || column >= TEXT_COLUMNS)
        return {' ', BLANK_ATTRIBUTE};
    return screen.cells[row][column];
}

void textSetCursor(int row, int column) {
    screen.cursorRow = std::clamp(row, 0, screen.rows - 1);
    screen.cursorColumn = std::clamp(column, 0, TEXT_COLUMNS - 1);
    markFramebufferDirty();
}

int textCursorRow() {
    return screen.cursorRow;
}
int textCursorColumn() {
    return screen.cursorColumn;
}

void textShowCursor(bool shown) {
    screen.cursorShown = shown;
    markFramebufferDirty();
}

// ---------------------------------------------------------------- writing
namespace {

// Moves every row up by one; the new bottom row is blank in the given attribute.
void scrollUp(uint8_t attribute) {
    TextCell* first = &screen.cells[0][0];
    std::copy(first + TEXT_COLUMNS, first + screen.rows * TEXT_COLUMNS, first);
    for (TextCell& cell : screen.cells[screen.rows - 1])
        cell = {' ', attribute};
}

void newLine(uint8_t attribute) {
    screen.cursorColumn = 0;
    if (++screen.cursorRow < screen.rows) return;
    screen.cursorRow = screen.rows - 1;
    scrollUp(attribute);
}

void writeCharacter(uint8_t c, uint8_t attribute) {
    screen.cells[screen.cursorRow][screen.cursorColumn] = {c, attribute};
    if (++screen.cursorColumn == TEXT_COLUMNS) newLine(attribute);
}

}  // namespace

// '\n' starts a new line (carriage return included), '\r' returns to column 0, '\b' steps back
// within the line, '\t' advances to the next multiple of 8 columns, '\a' is ignored; every other
// byte is a character. Scrolling fills the new bottom line with the attribute being written.
void textWrite(std::string_view text, uint8_t attribute) {
    for (char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '\n') {
            newLine(attribute);
        } else if (c == '\r') {
            screen.cursorColumn = 0;
        } else if (c == '\b') {
            screen.cursorColumn = std::max(0, screen.cursorColumn - 1);
        } else if (c == '\t') {
            do
                writeCharacter(' ', attribute);
            while (screen.cursorColumn % TAB_WIDTH != 0);
        } else if (c != '\a') {
            writeCharacter(c, attribute);
        }
    }
    markFramebufferDirty();
}

// ---------------------------------------------------------------- rendering
namespace {

const uint8_t* glyphRows(uint8_t character) {
    return screen.rows == 25 ? CONSOLE_FONT_16[character] : CONSOLE_FONT_8[character];
}

// The attribute's low nibble is the foreground; the whole high nibble is the background
// (bit 7 gives a bright background, blinking is not emulated).
void renderCell(uint8_t* pixels, int row, int column) {
    const TextCell cell = screen.cells[row][column];
    const uint8_t foreground = cell.attribute & 0x0F;
    const uint8_t background = cell.attribute >> 4;
    const int height = cellHeight();
    const uint8_t* glyph = glyphRows(cell.character);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = pixels + (row * height + y) * SCREEN_WIDTH + column * CONSOLE_CELL_WIDTH;
        for (int x = 0; x < CONSOLE_CELL_WIDTH; ++x)
            out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
    }
}

// An underline in the last two rows of a 16-pixel cell, the last row of an 8-pixel cell.
void renderCursor(uint8_t* pixels) {
    const int height = cellHeight();
    const uint8_t colour = screen.cells[screen.cursorRow][screen.cursorColumn].attribute & 0x0F;
    const int firstLine = height == 16 ? height - 2 : height - 1;
    for (int y = firstLine; y < height; ++y) {
        uint8_t* out = pixels + (screen.cursorRow * height + y) * SCREEN_WIDTH +
                       screen.cursorColumn * CONSOLE_CELL_WIDTH;
        std::fill(out, out + CONSOLE_CELL_WIDTH, colour);
    }
}

}  // namespace

int renderTextScreen(uint8_t* pixels, int capacityBytes) {
    const int height = screen.rows * cellHeight();
    if (pixels == nullptr || capacityBytes < SCREEN_WIDTH * height) return 0;
    for (int row = 0; row < screen.rows; ++row)
        for (int column = 0; column < TEXT_COLUMNS; ++column)
            renderCell(pixels, row, column);
    if (screen.cursorShown) renderCursor(pixels);
    return height;
}

bool saveTextScreenshot(const std::string& path) {
    std::vector<uint8_t> pixels(SCREEN_WIDTH * MAX_TEXT_ROWS * 16);
    const int height = renderTextScreen(pixels.data(), static_cast<int>(pixels.size()));
    uint8_t colours[16][3];
    for (int i = 0; i < 16; ++i)
        textPaletteIndexToRgb(i, colours[i]);
    return writeIndexedPngWithColours(path, pixels.data(), SCREEN_WIDTH, height, colours);
}

// The text screen shows the standard colours whatever the graphics palette holds, as the video
// BIOS reloads them when it sets a text mode.
void textPaletteIndexToRgb(int index, uint8_t rgb[3]) {
    standardPaletteIndexToRgb(index, rgb);
}

// ---------------------------------------------------------------- code page 437
char32_t cp437ToUnicode(uint8_t c) {
    return CP437_TO_UNICODE[c];
}

int unicodeToCp437(char32_t u) {
    if (u == 0) return 0;
    for (int c = 1; c < 256; ++c)
        if (CP437_TO_UNICODE[c] == u) return c;
    return 0;
}

// Every byte is taken as a character (0x0A is the inverse circle, not a line end); 0x00 becomes
// a space.
std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) {
        char32_t u = CP437_TO_UNICODE[static_cast<uint8_t>(ch)];
        if (u == 0) u = U' ';
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        for (int i = 0; i < extra && p < end && (*p & 0xC0) == 0x80; ++i, ++p)
            code = code << 6 | (*p & 0x3F);
        int byte = code < 0x80 ? static_cast<int>(code) : unicodeToCp437(code);
        out += static_cast<char>(code < 0x80 || byte > 0 ? byte : '?');
    }
    return out;
}
