// The 640 x 480, 16-colour graphics surface and its drawing primitives.
//
// The surface is an array of palette indices (0..15); colours are made only when the frame is
// presented or written to a PNG. All coordinates are relative to the current viewport, whose
// origin is (0, 0) and which covers the whole screen unless setViewport changed it. Every
// primitive clips to the screen, and to the viewport when its clip flag is on.
//
// Sections: mode and geometry, settings, palette, primitives, text, current position,
// saving and putting back, viewport, whole-surface access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- mode and geometry
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// Opens the window (or the headless surface) and clears it: 0 on success, else an error code
// whose text graphicsErrorText gives (for example "no display available").
int openGraphicsMode();
const char* graphicsErrorText(int code);
void closeGraphicsMode();
bool graphicsModeOpen();
int getMaxX();  // 639
int getMaxY();  // 479

// ---------------------------------------------------------------- settings
constexpr int SOLID_FILL = 1;
struct FillSettings {
    int pattern;  // 0 empty (background colour), 1 solid; others draw as solid
    int colour;
};
void setColour(int colour);  // drawing colour of lines, outlines and text
int getColour();
void setFillStyle(int pattern, int colour);
FillSettings getFillSettings();
void setBackgroundColour(int colour);
int getBackgroundColour();

// ---------------------------------------------------------------- palette
// 16 palette entries, each referring to one of 64 hardware colours (the EGA default map:
// 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63); each hardware colour is red, green, blue on 0..63.
struct Palette {
    uint8_t entry[16];  // hardware colour of each palette entry
};
Palette getPalette();
void setRgbPalette(int hardwareColour, int red, int green, int blue);
void resetPalette();  // the standard VGA colours
// The 8-bit RGB of a palette index as presented now. Six-bit levels v become (v * 255 + 31) / 63.
void paletteIndexToRgb(int index, uint8_t rgb[3]);
// The 8-bit RGB of a palette index in the standard VGA colours, whatever the palette holds.
void standardPaletteIndexToRgb(int index, uint8_t rgb[3]);

// ---------------------------------------------------------------- primitives
void putPixel(int x, int y, int colour);
int getPixel(int x, int y);
void bar(int x1, int y1, int x2, int y2);        // both corners included, fill settings
void rectangle(int x1, int y1, int x2, int y2);  // one-pixel outline, drawing colour
void line(int x1, int y1, int x2, int y2);       // Bresenham, both ends included
void drawPolygon(int count, const int* xy);      // closed outline through count (x, y) pairs
void floodFill(int x, int y, int borderColour);  // 4-connected, up to borderColour
void clearDevice();                              // whole screen to the background colour

// ---------------------------------------------------------------- text
// One font: the small stroked font, sizes 4, 5 and 6 (other sizes are scaled alike).
constexpr int SMALL_FONT = 2;
constexpr int HORIZ_DIR = 0;
enum TextJustify { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
struct TextSettings {
    int font;
    int direction;
    int size;
    int horiz;  // LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT
    int vert;   // BOTTOM_TEXT, CENTER_TEXT, TOP_TEXT
};
void setTextStyle(int font, int direction, int size);
void setTextJustify(int horiz, int vert);
TextSettings getTextSettings();
// Text is a byte string in code page 437.
void outTextXY(int x, int y, std::string_view text);
// At the current position; left-justified text advances the current position by its width.
void outText(std::string_view text);
int textWidth(std::string_view text);
int textHeight(std::string_view text);

// ---------------------------------------------------------------- current position
void moveTo(int x, int y);
void moveRel(int dx, int dy);
int getX();
int getY();

// ---------------------------------------------------------------- saving and putting back
// The planar save size: 6 + 4 * ceil(width / 8) * height bytes, 0 when that reaches 65,536.
unsigned imageSize(int x1, int y1, int x2, int y2);
struct SavedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major palette indices
};
void getImage(int x1, int y1, int x2, int y2, SavedImage& out);
void putImage(int x, int y, const SavedImage& image);

// ---------------------------------------------------------------- viewport
struct ViewportSettings {
    int x1, y1, x2, y2;
    bool clip;
};
void setViewport(int x1, int y1, int x2, int y2, bool clip);
ViewportSettings getViewport();
void clearViewport();  // fills the viewport with the background colour, position to (0, 0)

// ---------------------------------------------------------------- whole-surface access
// Row-major SCREEN_WIDTH x SCREEN_HEIGHT palette indices (absolute screen coordinates).
const uint8_t* framebufferPixels();
// Raised by every change of the surface or the palette; cleared by whoever presents.
bool framebufferDirty();
void markFramebufferDirty();
void clearFramebufferDirty();
// Writes an indexed image (width x height palette indices) as an RGB PNG using the current
// palette; false when the file cannot be written.
bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height);
// The same with the 16 colours given (8-bit RGB per palette index).
bool writeIndexedPngWithColours(const std::string& path, const uint8_t* pixels, int width,
                                int height, const uint8_t colours[16][3]);
// The graphics surface as a PNG (no mouse cursor in it).
bool saveScreenshot(const std::string& path);
// The graphics surface encoded as an RGB PNG in memory, for a caller that writes it through the
// program's safe save; false when the encoding failed.
bool encodeScreenshot(std::vector<uint8_t>& bytes);
