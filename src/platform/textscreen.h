// The colour text screens: 80 x 25 (DOS shell, exit screen) and 80 x 50 (numeric listings).
//
// A text screen is an array of character/attribute cells (character in code page 437; attribute
// low nibble foreground, high nibble background, both palette indices). While a text screen is
// active the window shows it in place of the graphics surface, drawn with a VGA console font
// (8 x 16 cells for 25 rows, 8 x 8 for 50 rows, so both fill 640 x 400).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int TEXT_COLUMNS = 80;

struct TextCell {
    uint8_t character;
    uint8_t attribute;
};

// Switches the window to a text screen of `rows` rows (25 or 50), cleared to blanks in
// attribute 0x07; the graphics surface is kept but not shown.
void enterTextMode(int rows);
// Back to the graphics surface. Like the original hardware, the surface comes back cleared to the
// background colour and must be redrawn by the caller.
void leaveTextMode();
bool textModeActive();
int textRows();

void textClear(uint8_t attribute);
void textPutCell(int row, int column, uint8_t character, uint8_t attribute);
TextCell textGetCell(int row, int column);
// Writes at the text cursor with the given attribute; handles '\n' and '\r', wraps at column 80
// and scrolls the screen up at the bottom.
void textWrite(std::string_view text, uint8_t attribute);
void textSetCursor(int row, int column);  // 0-based
int textCursorRow();
int textCursorColumn();
void textShowCursor(bool shown);

// Renders the active text screen as palette indices into a 640 x (rows * cell height) image;
// returns its height. The font comes from the console font built into the program.
int renderTextScreen(uint8_t* pixels, int capacityBytes);
// The 8-bit RGB of an attribute colour: the standard VGA colours, since setting a text mode
// reloads them whatever the graphics palette held.
void textPaletteIndexToRgb(int index, uint8_t rgb[3]);
// The text screen as a PNG.
bool saveTextScreenshot(const std::string& path);

// Code page 437 <-> Unicode.
char32_t cp437ToUnicode(uint8_t c);
// 0 when the code point has no code page 437 character ('?' is a good replacement).
int unicodeToCp437(char32_t u);
std::string cp437ToUtf8(std::string_view cp437);
// UTF-8 to code page 437: ASCII bytes (control characters included) stay as they are, other
// characters become their code page 437 code, or '?' when it has none.
std::string utf8ToCp437(std::string_view utf8);
