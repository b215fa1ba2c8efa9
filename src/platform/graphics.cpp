// The 640 x 480 surface: mode, settings, palette, primitives, saving, viewport, PNG output.
//
// Sections: state, mode and geometry, settings, palette, clipping helpers, primitives,
// current position, saving and putting back, viewport, whole-surface access, PNG.
// The stroked font lives in font.cpp; it draws through line() below.
#include "platform/graphics.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/backend.h"

// ---------------------------------------------------------------- state
namespace {

constexpr int PALETTE_SIZE = 16;
constexpr int HARDWARE_COLOURS = 64;
constexpr int DEFAULT_COLOUR = 15;  // the largest colour, as the graphics mode starts
constexpr uint8_t EGA_DEFAULT_MAP[PALETTE_SIZE] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                   56, 57, 58, 59, 60, 61, 62, 63};

struct Rgb63 {
    uint8_t red, green, blue;  // each 0..63, the hardware's six-bit levels
};

struct GraphicsState {
    bool open = false;            // between openGraphicsMode and closeGraphicsMode
    int colour = DEFAULT_COLOUR;  // drawing colour of lines, outlines and text
    FillSettings fill = {SOLID_FILL, DEFAULT_COLOUR};
    int background = 0;  // colour of clears and empty fill
    TextSettings text = {SMALL_FONT, HORIZ_DIR, 4, LEFT_TEXT, TOP_TEXT};
    int currentX = 0;  // current position, viewport relative
    int currentY = 0;
    ViewportSettings viewport = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, true};
    Palette palette = {};                   // hardware colour of each entry
    Rgb63 hardware[HARDWARE_COLOURS] = {};  // the 64 hardware colours
    bool dirty = true;                      // surface or palette changed
};

GraphicsState state;
uint8_t framebuffer[SCREEN_WIDTH * SCREEN_HEIGHT];
std::string lastErrorText;

// Only the low four bits of a colour reach the screen (-1 draws as 15).
uint8_t screenColour(int colour) {
    return static_cast<uint8_t>(colour & 0x0F);
}

// The original program keeps coordinates in 16 bits; clamping keeps loops over wild values short.
int clampCoordinate(int v) {
    return std::clamp(v, -32768, 32767);
}

}  // namespace

// ---------------------------------------------------------------- mode and geometry
int openGraphicsMode() {
    std::string reason;
    if (!backendOpen(reason)) {
        lastErrorText = reason.empty() ? "graphics mode not available" : reason;
        return -1;
    }
    state = GraphicsState{};
    state.open = true;
    resetPalette();
    std::memset(framebuffer, 0, sizeof framebuffer);
    state.dirty = true;
    return 0;
}

const char* graphicsErrorText(int code) {
    if (code == 0) return "no error";
    return lastErrorText.c_str();
}

void closeGraphicsMode() {
    if (!state.open) return;
    backendClose();
    state.open = false;
}

bool graphicsModeOpen() {
    return state.open;
}
int getMaxX() {
    return SCREEN_WIDTH - 1;
}
int getMaxY() {
    return SCREEN_HEIGHT - 1;
}

// ---------------------------------------------------------------- settings
void setColour(int colour) {
    state.colour = colour;
}
int getColour() {
    return state.colour;
}
void setFillStyle(int pattern, int colour) {
    state.fill = {pattern, colour};
}
FillSettings getFillSettings() {
    return state.fill;
}
void setBackgroundColour(int colour) {
    state.background = colour;
}
int getBackgroundColour() {
    return state.background;
}

void setTextStyle(int font, int direction, int size) {
    state.text.font = font;
    state.text.direction = direction;
    state.text.size = size;
}
void setTextJustify(int horiz, int vert) {
    state.text.horiz = horiz;
    state.text.vert = vert;
}
TextSettings getTextSettings() {
    return state.text;
}

// ---------------------------------------------------------------- palette
// Six-bit hardware levels become eight-bit levels by v * 255 / 63 rounded to nearest.
namespace {
uint8_t level8(int level63) {
    return static_cast<uint8_t>((level63 * 255 + 31) / 63);
}

// The hardware colour of the EGA's 6-bit rgbRGB code: bit 0/3 blue, 1/4 green, 2/5 red;
// the low bit of a pair is worth 2/3 of full level, the high bit 1/3.
Rgb63 egaHardwareColour(int code) {
    auto level = [code](int low, int high) {
        return static_cast<uint8_t>(((code >> low) & 1) * 42 + ((code >> high) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}
}  // namespace

Palette getPalette() {
    return state.palette;
}

void setRgbPalette(int hardwareColour, int red, int green, int blue) {
    if (hardwareColour < 0 || hardwareColour >= HARDWARE_COLOURS) return;
    state.hardware[hardwareColour] = {static_cast<uint8_t>(red & 63),
                                      static_cast<uint8_t>(green & 63),
                                      static_cast<uint8_t>(blue & 63)};
    state.dirty = true;
}

void resetPalette() {
    for (int code = 0; code < HARDWARE_COLOURS; ++code)
        state.hardware[code] = egaHardwareColour(code);
    std::memcpy(state.palette.entry, EGA_DEFAULT_MAP, sizeof EGA_DEFAULT_MAP);
    state.dirty = true;
}

void paletteIndexToRgb(int index, uint8_t rgb[3]) {
    const Rgb63& c = state.hardware[state.palette.entry[index & 0x0F] & 63];
    rgb[0] = level8(c.red);
    rgb[1] = level8(c.green);
    rgb[2] = level8(c.blue);
}

void standardPaletteIndexToRgb(int index, uint8_t rgb[3]) {
    const Rgb63 c = egaHardwareColour(EGA_DEFAULT_MAP[index & 0x0F]);
    rgb[0] = level8(c.red);
    rgb[1] = level8(c.green);
    rgb[2] = level8(c.blue);
}

// ---------------------------------------------------------------- clipping helpers
namespace {

struct ClipBox {
    int x1, y1, x2, y2;  // absolute screen coordinates, inclusive
};

// The area drawing may touch: the screen, narrowed to the viewport when clipping is on.
ClipBox clipBox() {
    ClipBox box = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    if (state.viewport.clip) {
        box.x1 = std::max(box.x1, state.viewport.x1);
        box.y1 = std::max(box.y1, state.viewport.y1);
        box.x2 = std::min(box.x2, state.viewport.x2);
        box.y2 = std::min(box.y2, state.viewport.y2);
    }
    return box;
}

bool inside(const ClipBox& box, int x, int y) {
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

// Plots at absolute coordinates when inside the box.
void plot(const ClipBox& box, int x, int y, uint8_t colour) {
    if (!inside(box, x, y)) return;
    framebuffer[y * SCREEN_WIDTH + x] = colour;
}

// Fills the absolute rectangle (already ordered) clipped to the box.
void fillAbsolute(const ClipBox& box, int x1, int y1, int x2, int y2, uint8_t colour) {
    x1 = std::max(x1, box.x1);
    y1 = std::max(y1, box.y1);
    x2 = std::min(x2, box.x2);
    y2 = std::min(y2, box.y2);
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y)
        std::memset(&framebuffer[y * SCREEN_WIDTH + x1], colour, static_cast<size_t>(x2 - x1 + 1));
    state.dirty = true;
}

int absoluteX(int x) {
    return state.viewport.x1 + clampCoordinate(x);
}
int absoluteY(int y) {
    return state.viewport.y1 + clampCoordinate(y);
}

uint8_t fillColour() {
    return state.fill.pattern == 0 ? screenColour(state.background)
                                   : screenColour(state.fill.colour);
}

}  // namespace

// ---------------------------------------------------------------- primitives
void putPixel(int x, int y, int colour) {
    plot(clipBox(), absoluteX(x), absoluteY(y), screenColour(colour));
    state.dirty = true;
}

int getPixel(int x, int y) {
    const int ax = absoluteX(x);
    const int ay = absoluteY(y);
    if (ax < 0 || ax >= SCREEN_WIDTH || ay < 0 || ay >= SCREEN_HEIGHT) return 0;
    return framebuffer[ay * SCREEN_WIDTH + ax];
}

void bar(int x1, int y1, int x2, int y2) {
    int ax1 = absoluteX(x1), ax2 = absoluteX(x2), ay1 = absoluteY(y1), ay2 = absoluteY(y2);
    if (ax1 > ax2) std::swap(ax1, ax2);
    if (ay1 > ay2) std::swap(ay1, ay2);
    fillAbsolute(clipBox(), ax1, ay1, ax2, ay2, fillColour());
}

void rectangle(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

// Bresenham from (x1, y1) to (x2, y2), both ends included, each pixel clipped. The line is
// always walked from its left end (upper end when vertical), so both directions give the same
// pixels.
void line(int x1, int y1, int x2, int y2) {
    if (x1 > x2 || (x1 == x2 && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const ClipBox box = clipBox();
    const uint8_t colour = screenColour(state.colour);
    int x = absoluteX(x1), y = absoluteY(y1);
    const int xEnd = absoluteX(x2), yEnd = absoluteY(y2);
    const int dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
    const int stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(box, x, y, colour);
        if (x == xEnd && y == yEnd) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
    state.dirty = true;
}

void drawPolygon(int count, const int* xy) {
    if (count <= 0 || xy == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const int next = (i + 1) % count;
        line(xy[2 * i], xy[2 * i + 1], xy[2 * next], xy[2 * next + 1]);
    }
}

// 4-connected fill of every pixel reachable from the seed without crossing borderColour.
// Pixels already in the fill colour are crossed too (they are not border), so a visited map
// keeps the walk finite.
void floodFill(int x, int y, int borderColour) {
    const ClipBox box = clipBox();
    const int sx = absoluteX(x), sy = absoluteY(y);
    const uint8_t border = screenColour(borderColour);
    if (!inside(box, sx, sy) || framebuffer[sy * SCREEN_WIDTH + sx] == border) return;
    const uint8_t colour = fillColour();
    std::vector<uint8_t> visited(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    std::vector<int> pending = {sy * SCREEN_WIDTH + sx};
    visited[pending.front()] = 1;
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        framebuffer[at] = colour;
        const int px = at % SCREEN_WIDTH, py = at / SCREEN_WIDTH;
        const int neighbours[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : neighbours) {
            if (!inside(box, n[0], n[1])) continue;
            const int index = n[1] * SCREEN_WIDTH + n[0];
            if (visited[index] || framebuffer[index] == border) continue;
            visited[index] = 1;
            pending.push_back(index);
        }
    }
    state.dirty = true;
}

void clearDevice() {
    std::memset(framebuffer, screenColour(state.background), sizeof framebuffer);
    state.currentX = 0;
    state.currentY = 0;
    state.dirty = true;
}

// ---------------------------------------------------------------- current position
void moveTo(int x, int y) {
    state.currentX = x;
    state.currentY = y;
}
void moveRel(int dx, int dy) {
    state.currentX += dx;
    state.currentY += dy;
}
int getX() {
    return state.currentX;
}
int getY() {
    return state.currentY;
}

// ---------------------------------------------------------------- saving and putting back
unsigned imageSize(int x1, int y1, int x2, int y2) {
    const long long width = std::llabs(static_cast<long long>(x2) - x1) + 1;
    const long long height = std::llabs(static_cast<long long>(y2) - y1) + 1;
    const long long bytes = 6 + 4 * ((width + 7) / 8) * height;
    return bytes >= 65536 ? 0u : static_cast<unsigned>(bytes);
}

// Pixels off the screen are saved as 0.
void getImage(int x1, int y1, int x2, int y2, SavedImage& out) {
    int ax1 = absoluteX(x1), ax2 = absoluteX(x2), ay1 = absoluteY(y1), ay2 = absoluteY(y2);
    if (ax1 > ax2) std::swap(ax1, ax2);
    if (ay1 > ay2) std::swap(ay1, ay2);
    out.width = ax2 - ax1 + 1;
    out.height = ay2 - ay1 + 1;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int y = std::max(ay1, 0); y <= std::min(ay2, SCREEN_HEIGHT - 1); ++y)
        for (int x = std::max(ax1, 0); x <= std::min(ax2, SCREEN_WIDTH - 1); ++x)
            out.pixels[static_cast<size_t>(y - ay1) * out.width + (x - ax1)] =
                framebuffer[y * SCREEN_WIDTH + x];
}

void putImage(int x, int y, const SavedImage& image) {
    if (image.pixels.size() < static_cast<size_t>(image.width) * image.height) return;
    const ClipBox box = clipBox();
    const int ax = absoluteX(x), ay = absoluteY(y);
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column)
            plot(box, ax + column, ay + row,
                 image.pixels[static_cast<size_t>(row) * image.width + column]);
    state.dirty = true;
}

// ---------------------------------------------------------------- viewport
void setViewport(int x1, int y1, int x2, int y2, bool clip) {
    state.viewport = {std::clamp(x1, 0, SCREEN_WIDTH - 1), std::clamp(y1, 0, SCREEN_HEIGHT - 1),
                      std::clamp(x2, 0, SCREEN_WIDTH - 1), std::clamp(y2, 0, SCREEN_HEIGHT - 1),
                      clip};
    state.currentX = 0;
    state.currentY = 0;
}

ViewportSettings getViewport() {
    return state.viewport;
}

void clearViewport() {
    const ViewportSettings& v = state.viewport;
    const ClipBox screen = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    fillAbsolute(screen, v.x1, v.y1, v.x2, v.y2, screenColour(state.background));
    state.currentX = 0;
    state.currentY = 0;
}

// ---------------------------------------------------------------- whole-surface access
const uint8_t* framebufferPixels() {
    return framebuffer;
}
bool framebufferDirty() {
    return state.dirty;
}
void markFramebufferDirty() {
    state.dirty = true;
}
void clearFramebufferDirty() {
    state.dirty = false;
}

// ---------------------------------------------------------------- PNG
namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng's output into a byte vector.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}
void flushNothing(png_structp) {}

// libpng reports errors by longjmp, so nothing here may own resources: the caller holds the
// byte vector and the RGB rows.
bool encodeRgbPng(std::vector<uint8_t>& bytes, const uint8_t* rgb, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, appendPngBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height) {
    uint8_t colours[PALETTE_SIZE][3];
    for (int i = 0; i < PALETTE_SIZE; ++i)
        paletteIndexToRgb(i, colours[i]);
    return writeIndexedPngWithColours(path, pixels, width, height, colours);
}

namespace {
bool encodeIndexedPng(std::vector<uint8_t>& bytes, const uint8_t* pixels, int width, int height,
                      const uint8_t colours[16][3]) {
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&rgb[i * 3], colours[pixels[i] & 0x0F], 3);
    bytes.clear();
    return encodeRgbPng(bytes, rgb.data(), width, height);
}
}  // namespace

bool writeIndexedPngWithColours(const std::string& path, const uint8_t* pixels, int width,
                                int height, const uint8_t colours[16][3]) {
    std::vector<uint8_t> bytes;
    if (!encodeIndexedPng(bytes, pixels, width, height, colours)) return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    return std::fclose(file.release()) == 0;
}

bool saveScreenshot(const std::string& path) {
    return writeIndexedPng(path, framebuffer, SCREEN_WIDTH, SCREEN_HEIGHT);
}

bool encodeScreenshot(std::vector<uint8_t>& bytes) {
    uint8_t colours[PALETTE_SIZE][3];
    for (int i = 0; i < PALETTE_SIZE; ++i)
        paletteIndexToRgb(i, colours[i]);
    return encodeIndexedPng(bytes, framebuffer, SCREEN_WIDTH, SCREEN_HEIGHT, colours);
}
