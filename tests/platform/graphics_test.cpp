// The graphics surface: settings, palette, primitives, viewport, saving and putting back, the
// stroked font's extents and placement, and a golden test card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/golden.h"

namespace {

// Each test starts from a freshly opened surface. A mode left open is closed first, because
// opening must return 0.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (graphicsModeOpen()) closeGraphicsMode();
        ASSERT_EQ(openGraphicsMode(), 0);
    }
    void TearDown() override { closeGraphicsMode(); }
};

// The pixels of a small area (viewport coordinates) as rows of characters: '.' for colour 0,
// a hexadecimal digit for the others.
std::string picture(int x1, int y1, int x2, int y2) {
    // Each pixel indexes a 16-character digit string, so getPixel must return 0..15. Zeros become
    // '.' afterwards to make drawn pixels stand out.
    std::string rows;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            rows += "0123456789ABCDEF"[getPixel(x, y)];
        rows += '\n';
    }
    for (char& c : rows)
        if (c == '0') c = '.';
    return rows;
}

struct InkBox {
    // left and top start beyond the screen and right and bottom at -1. A blank screen therefore
    // gives right == -1, which the text tests use to mean "no ink".
    int left = 10000, top = 10000, right = -1, bottom = -1;
};

// The bounding box of the pixels that are not 0 (absolute coordinates).
InkBox inkBox() {
    InkBox box;
    // Reads the raw framebuffer in absolute coordinates, whatever the viewport.
    const uint8_t* pixels = framebufferPixels();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (pixels[y * SCREEN_WIDTH + x] != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

}  // namespace

// ---------------------------------------------------------------- settings and palette
TEST_F(GraphicsTest, OpeningStartsFromTheDefaultSettingsOnABlackSurface) {
    // Defaults: drawing colour 15, solid fill in 15, background 0, and a clipped viewport covering
    // the whole 640 x 480 screen.
    EXPECT_EQ(getColour(), 15);
    EXPECT_EQ(getFillSettings().pattern, SOLID_FILL);
    EXPECT_EQ(getFillSettings().colour, 15);
    EXPECT_EQ(getBackgroundColour(), 0);
    const ViewportSettings v = getViewport();
    EXPECT_EQ(v.x1, 0);
    EXPECT_EQ(v.y1, 0);
    EXPECT_EQ(v.x2, 639);
    EXPECT_EQ(v.y2, 479);
    EXPECT_TRUE(v.clip);
    EXPECT_EQ(getMaxX(), 639);
    EXPECT_EQ(getMaxY(), 479);
    const Palette p = getPalette();
    const std::vector<int> entries(p.entry, p.entry + 16);
    // Palette entries hold hardware colour numbers rather than RGB: entry 6 is 20 and entries
    // 8..15 are 56..63.
    EXPECT_EQ(entries, (std::vector<int>{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}));
    const uint8_t* pixels = framebufferPixels();
    EXPECT_EQ(std::count(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT, 0),
              SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_TRUE(framebufferDirty());
}

TEST_F(GraphicsTest, PaletteGivesTheStandardColoursAndFollowsHardwareChanges) {
    struct Case {
        int index;
        uint8_t red, green, blue;
    };
    // Channels take the levels 0, 85, 170 and 255. Index 6 has green 85 rather than 170.
    const Case standard[] = {{0, 0, 0, 0},       {1, 0, 0, 170},     {6, 170, 85, 0},
                             {7, 170, 170, 170}, {8, 85, 85, 85},    {9, 85, 85, 255},
                             {12, 255, 85, 85},  {14, 255, 255, 85}, {15, 255, 255, 255}};
    for (const Case& c : standard) {
        uint8_t rgb[3];
        paletteIndexToRgb(c.index, rgb);
        EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{c.red, c.green, c.blue}))
            << "index " << c.index;
    }
    // The monochrome ramp: entry 7's hardware colour becomes grey level 28 of 63.
    clearFramebufferDirty();
    // setRgbPalette is addressed by the hardware colour number held in entry 7, not by index 7.
    // Its 6-bit level 28 scales to 28·255/63 = 113. standardPaletteIndexToRgb ignores the change,
    // and resetPalette restores 170.
    setRgbPalette(getPalette().entry[7], 28, 28, 28);
    EXPECT_TRUE(framebufferDirty());
    uint8_t rgb[3];
    paletteIndexToRgb(7, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{113, 113, 113}));
    standardPaletteIndexToRgb(7, rgb);
    EXPECT_EQ(rgb[0], 170);
    resetPalette();
    paletteIndexToRgb(7, rgb);
    EXPECT_EQ(rgb[0], 170);
}

// ---------------------------------------------------------------- primitives
TEST_F(GraphicsTest, BarFillsBothCornersInEitherOrder) {
    setFillStyle(SOLID_FILL, 4);
    // Both corners are inclusive, so x 2..4 and y 1..2 give a 3 x 2 block. Swapped corners give
    // the same block.
    bar(2, 1, 4, 2);
    const std::string expected =
        ".......\n"
        "..444..\n"
        "..444..\n"
        ".......\n";
    EXPECT_EQ(picture(0, 0, 6, 3), expected);
    clearDevice();
    bar(4, 2, 2, 1);
    EXPECT_EQ(picture(0, 0, 6, 3), expected);
}

TEST_F(GraphicsTest, EmptyFillUsesTheBackgroundColour) {
    setBackgroundColour(3);
    // Pattern 0 paints in the background colour 3, not the fill colour 4. bar(0, 0, 1, 0) covers
    // exactly two pixels.
    setFillStyle(0, 4);
    bar(0, 0, 1, 0);
    EXPECT_EQ(picture(0, 0, 2, 0), "33.\n");
}

TEST_F(GraphicsTest, RectangleIsAOnePixelOutline) {
    setColour(14);
    // Only the border of x 1..5, y 1..3 is drawn; the inside keeps colour 0.
    rectangle(1, 1, 5, 3);
    EXPECT_EQ(picture(0, 0, 6, 4),
              ".......\n"
              ".EEEEE.\n"
              ".E...E.\n"
              ".EEEEE.\n"
              ".......\n");
}

TEST_F(GraphicsTest, LinesIncludeBothEndsAndAreTheSameBothWays) {
    setColour(2);
    // Both endpoints are set, and reversing a line's direction gives the same pixels.
    line(0, 0, 4, 2);
    line(6, 2, 6, 0);
    const std::string expected =
        "2.....2\n"
        ".22...2\n"
        "...22.2\n";
    EXPECT_EQ(picture(0, 0, 6, 2), expected);
    clearDevice();
    line(4, 2, 0, 0);
    line(6, 0, 6, 2);
    EXPECT_EQ(picture(0, 0, 6, 2), expected);
}

TEST_F(GraphicsTest, OnlyTheLowFourBitsOfAColourReachTheScreen) {
    // Only the low four bits are drawn: -1 draws 15 (F), 0x1C draws C and 0x23 draws 3. getColour
    // still returns the unmasked 0x1C.
    setColour(-1);
    line(0, 0, 0, 0);
    setColour(0x1C);
    line(1, 0, 1, 0);
    putPixel(2, 0, 0x23);
    EXPECT_EQ(picture(0, 0, 2, 0), "FC3\n");
    EXPECT_EQ(getColour(), 0x1C);
}

TEST_F(GraphicsTest, PolygonOutlineIsClosed) {
    setColour(10);
    // The polygon is closed from the last point back to the first, which draws the diagonal from
    // (4, 2) to (0, 0).
    const int triangle[] = {0, 0, 4, 0, 4, 2};
    drawPolygon(3, triangle);
    EXPECT_EQ(picture(0, 0, 4, 2),
              "AAAAA\n"
              ".AA.A\n"
              "...AA\n");
}

TEST_F(GraphicsTest, FloodFillStopsAtTheBorderColour) {
    setColour(15);
    rectangle(0, 0, 6, 4);
    // The fill crosses any colour except the border colour 15, so this pixel is refilled. Column 7
    // and row 5, outside the rectangle, stay 0.
    putPixel(3, 2, 4);  // already in the fill colour: crossed, not a border
    setFillStyle(SOLID_FILL, 4);
    floodFill(1, 1, 15);
    floodFill(0, 0, 15);  // a seed on the border fills nothing
    EXPECT_EQ(picture(0, 0, 7, 5),
              "FFFFFFF.\n"
              "F44444F.\n"
              "F44444F.\n"
              "F44444F.\n"
              "FFFFFFF.\n"
              "........\n");
}

TEST_F(GraphicsTest, ViewportMovesTheOriginAndClipsWhenAsked) {
    // Coordinates become relative to (10, 20). The oversized bar is clipped to the viewport, so
    // the ink box is exactly 10..13 by 20..22. getPixel(-1, 0) falls outside the clipped area and
    // reads 0.
    setViewport(10, 20, 13, 22, true);
    setFillStyle(SOLID_FILL, 5);
    bar(-5, -5, 100, 100);
    putPixel(0, 0, 9);
    EXPECT_EQ(getPixel(0, 0), 9);
    EXPECT_EQ(getPixel(-1, 0), 0);
    InkBox box = inkBox();
    EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
              std::vector<int>({10, 20, 13, 22}));

    // With clipping off, x = -2 lands on absolute column 8, left of the viewport.
    setViewport(10, 20, 13, 22, false);
    setColour(6);
    line(-2, 0, -2, 0);
    EXPECT_EQ(getPixel(-2, 0), 6);

    // clearViewport paints the viewport in background colour 1, overwriting the 9 at its origin,
    // and moves the current position back to (0, 0). Row 20 then reads: column 8 is 6, 9 is blank,
    // 10..13 are 1.
    setBackgroundColour(1);
    moveTo(3, 3);
    clearViewport();
    EXPECT_EQ(getX(), 0);
    EXPECT_EQ(getY(), 0);
    setViewport(0, 0, 639, 479, true);
    EXPECT_EQ(picture(8, 20, 15, 20), "6.1111..\n");
}

TEST_F(GraphicsTest, SavedImagePutBackReplacesPixelsAndIsClipped) {
    setColour(12);
    line(0, 0, 2, 1);
    SavedImage saved;
    // getImage corners are inclusive (3 x 2). putImage replaces every pixel, so the image's zeros
    // blank out the colour-3 bar beneath them. Near the corner only the part on the screen is
    // drawn.
    getImage(0, 0, 2, 1, saved);
    EXPECT_EQ(saved.width, 3);
    EXPECT_EQ(saved.height, 2);
    setFillStyle(SOLID_FILL, 3);
    bar(10, 0, 13, 2);
    putImage(10, 0, saved);
    EXPECT_EQ(picture(10, 0, 13, 2),
              "C..3\n"
              ".CC3\n"
              "3333\n");
    putImage(638, 478, saved);  // only the top-left 2 x 2 lands on the screen
    EXPECT_EQ(picture(638, 478, 639, 479),
              "C.\n"
              ".C\n");
}

TEST_F(GraphicsTest, ImageSizeIsThePlanarSizeAndZeroFrom64KiB) {
    struct Case {
        int x1, y1, x2, y2;
        unsigned size;
    };
    // The size is 4 planes × ceil(width / 8) bytes × height, plus 6. For example, 640 x 204 gives
    // 4·80·204 + 6 = 65,286. Any total of 65,536 or more gives 0, as with 205 rows (65,606).
    const Case cases[] = {
        {0, 0, 7, 0, 10},         // one byte per plane
        {0, 0, 8, 0, 14},         // nine pixels need two bytes per plane
        {7, 9, 0, 0, 46},         // corners in either order: 8 x 10
        {0, 0, 639, 203, 65286},  // the whole width, 204 rows
        {0, 0, 639, 204, 0},      // 205 rows need 65,606 bytes
        {0, 0, 7, 16381, 65534},  // the largest size that can be saved
        {0, 0, 7, 16382, 0},      // 65,538 bytes
        {0, 0, 319, 199, 32006},  // a quarter of the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageSize(c.x1, c.y1, c.x2, c.y2), c.size)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST_F(GraphicsTest, EveryDrawingMarksTheSurfaceDirty) {
    // Each listed operation is checked on its own after clearing the flag, including clearing the
    // screen and drawing text.
    const std::vector<void (*)()> drawings = {
        [] { putPixel(1, 1, 2); }, [] { bar(1, 1, 2, 2); }, [] { line(0, 0, 3, 3); },
        [] { clearDevice(); },     [] { clearViewport(); }, [] { outTextXY(10, 10, "A"); },
    };
    for (size_t i = 0; i < drawings.size(); ++i) {
        clearFramebufferDirty();
        drawings[i]();
        EXPECT_TRUE(framebufferDirty()) << "drawing " << i;
    }
}

// ---------------------------------------------------------------- text
TEST_F(GraphicsTest, TextExtentsAtTheThreeSizes) {
    struct Case {
        int size, height, widthOk, widthL;
    };
    // The height is the same for any string at a size, and widths add up: width("LOK") =
    // width("L") + width("OK").
    const Case cases[] = {{4, 7, 14, 6}, {5, 9, 18, 7}, {6, 11, 23, 9}};
    for (const Case& c : cases) {
        setTextStyle(SMALL_FONT, HORIZ_DIR, c.size);
        EXPECT_EQ(textHeight("L"), c.height) << "size " << c.size;
        EXPECT_EQ(textHeight("any text"), c.height) << "size " << c.size;
        EXPECT_EQ(textWidth("OK"), c.widthOk) << "size " << c.size;
        EXPECT_EQ(textWidth("L"), c.widthL) << "size " << c.size;
        EXPECT_EQ(textWidth("LOK"), textWidth("L") + textWidth("OK")) << "size " << c.size;
        EXPECT_EQ(textWidth(""), 0);
    }
}

TEST_F(GraphicsTest, CapitalLCoversExactlyTheTextHeight) {
    for (int size : {4, 5, 6}) {
        clearDevice();
        setTextStyle(SMALL_FONT, HORIZ_DIR, size);
        // With bottom justification the ink of "L" ends on y = 100, and its height equals
        // textHeight("L").
        setTextJustify(LEFT_TEXT, BOTTOM_TEXT);
        outTextXY(100, 100, "L");
        const InkBox box = inkBox();
        EXPECT_EQ(box.bottom, 100) << "size " << size;
        EXPECT_EQ(box.bottom - box.top + 1, textHeight("L")) << "size " << size;
    }
}

TEST_F(GraphicsTest, NetworkHeaderLineFitsItsWindowAtSize4) {
    const char* header =
        "Plane number   Plane size     Mask size      S-column       r param.      q param.";
    setTextStyle(SMALL_FONT, HORIZ_DIR, 4);
    setTextJustify(LEFT_TEXT, CENTER_TEXT);
    // 100 and 590 are the edges of the window the header belongs in; the test card marks the same
    // two x positions with grey lines.
    EXPECT_LT(100 + textWidth(header), 590);
    outTextXY(100, 70, header);
    const InkBox box = inkBox();
    EXPECT_GE(box.left, 100);
    EXPECT_LT(box.right, 590);
}

TEST_F(GraphicsTest, JustificationPlacesTheCapitalBox) {
    // "L" at size 4: 6 pixels wide with its ink in columns 1..5 of the cell, 7 rows high.
    struct Case {
        int horiz, vert;
        int left, top, right, bottom;  // ink of "L" drawn at (200, 100)
    };
    // Left justification puts the cell at x 200, so the ink is 201..205. Centring starts the cell
    // at 197, giving ink 198..202 and rows 97..103 around y = 100. Right justification ends the
    // cell at 199, giving ink 195..199.
    const Case cases[] = {
        {LEFT_TEXT, BOTTOM_TEXT, 201, 94, 205, 100},
        {LEFT_TEXT, TOP_TEXT, 201, 100, 205, 106},
        {CENTER_TEXT, CENTER_TEXT, 198, 97, 202, 103},
        {RIGHT_TEXT, TOP_TEXT, 195, 100, 199, 106},
    };
    setTextStyle(SMALL_FONT, HORIZ_DIR, 4);
    for (const Case& c : cases) {
        clearDevice();
        setTextJustify(c.horiz, c.vert);
        outTextXY(200, 100, "L");
        const InkBox box = inkBox();
        EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
                  std::vector<int>({c.left, c.top, c.right, c.bottom}))
            << "justify " << c.horiz << ", " << c.vert;
    }
}

TEST_F(GraphicsTest, TextAtTheCurrentPositionAdvancesOnlyWhenLeftJustified) {
    setTextStyle(SMALL_FONT, HORIZ_DIR, 5);
    setTextJustify(LEFT_TEXT, TOP_TEXT);
    moveTo(50, 60);
    outText("Net");
    // Left-justified text advances the current x by the text's width. Centred text leaves the
    // position where it was.
    EXPECT_EQ(getX(), 50 + textWidth("Net"));
    EXPECT_EQ(getY(), 60);
    setTextJustify(CENTER_TEXT, TOP_TEXT);
    outText("Net");
    EXPECT_EQ(getX(), 50 + textWidth("Net"));
}

TEST_F(GraphicsTest, BytesOutsideAsciiDrawAsTheirBaseLetterOrAsBlanks) {
    setTextStyle(SMALL_FONT, HORIZ_DIR, 5);
    // Byte 0x82 takes the width of 'e'. 0xB0 and 0x01 take the width of spaces, and together with
    // 0x7F they leave no ink at all.
    EXPECT_EQ(textWidth("\x82"), textWidth("e"));  // e acute
    EXPECT_EQ(textWidth("\xB0\x01"), textWidth("  "));
    setTextJustify(LEFT_TEXT, TOP_TEXT);
    outTextXY(10, 10, "\xB0\x01\x7F");
    EXPECT_EQ(inkBox().right, -1);
    outTextXY(10, 10, "\x82");
    EXPECT_NE(inkBox().right, -1);
}

// Text at the three sizes with every justification, the primitives and the palette.
TEST_F(GraphicsTest, TestCardMatchesItsGolden) {
    setBackgroundColour(0);
    setFillStyle(SOLID_FILL, 1);
    bar(0, 0, 639, 479);
    setColour(15);
    rectangle(0, 0, 639, 479);
    for (int i = 0; i < 16; ++i) {
        setFillStyle(SOLID_FILL, i);
        // Sixteen colour swatches, each 31 pixels wide, one every 36 pixels.
        bar(20 + 36 * i, 440, 50 + 36 * i, 465);
    }
    const char* sample = "The quick brown fox jumps over the lazy dog 0123456789";
    const char* symbols = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int y = 30;
    for (int size : {4, 5, 6}) {
        setTextStyle(SMALL_FONT, HORIZ_DIR, size);
        setTextJustify(LEFT_TEXT, TOP_TEXT);
        setColour(15);
        outTextXY(20, y, sample);
        setColour(14);
        outTextXY(20, y + textHeight("L") + 6, symbols);
        // Each size takes two text lines of textHeight + 6 pixels, plus 8 more before the next
        // size.
        y += 2 * (textHeight("L") + 6) + 8;
    }
    setTextStyle(SMALL_FONT, HORIZ_DIR, 4);
    setTextJustify(LEFT_TEXT, CENTER_TEXT);
    setColour(15);
    outTextXY(100, 170,
              "Plane number   Plane size     Mask size      S-column       r param.      q param.");
    setColour(7);
    line(100, 160, 100, 180);
    line(590, 160, 590, 180);
    // Justification marks: a cross at each anchor, the text in light red.
    setTextStyle(SMALL_FONT, HORIZ_DIR, 5);
    const int horiz[] = {LEFT_TEXT, CENTER_TEXT, RIGHT_TEXT};
    const int vert[] = {TOP_TEXT, CENTER_TEXT, BOTTOM_TEXT};
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v) {
            // A 3 x 3 grid of anchors, 180 pixels apart across and 30 down; each "Justified" sits
            // at its anchor's cross.
            const int x = 140 + 180 * h, ay = 215 + 30 * v;
            setColour(10);
            line(x - 4, ay, x + 4, ay);
            line(x, ay - 4, x, ay + 4);
            setColour(12);
            setTextJustify(horiz[h], vert[v]);
            outTextXY(x, ay, "Justified");
        }
    // Primitives: outline, polygon, flood fill, a clipped viewport.
    setColour(15);
    rectangle(20, 320, 120, 420);
    line(20, 320, 120, 420);
    setFillStyle(SOLID_FILL, 4);
    // At x = 100 the diagonal is at y = 400, so the seed at y = 340 lies above it and the fill
    // covers the upper-right triangle of the square.
    floodFill(100, 340, 15);
    const int arrow[] = {160, 420, 200, 320, 240, 420, 200, 390};
    setColour(14);
    drawPolygon(4, arrow);
    setFillStyle(SOLID_FILL, 2);
    floodFill(200, 360, 14);
    setViewport(280, 320, 380, 420, true);
    setFillStyle(SOLID_FILL, 9);
    // The bar, the line and the size-6 text all extend past the 100 x 100 viewport, so each is
    // clipped at its edges.
    bar(-20, -20, 60, 60);
    setColour(11);
    line(0, 0, 200, 100);
    setTextStyle(SMALL_FONT, HORIZ_DIR, 6);
    setTextJustify(LEFT_TEXT, TOP_TEXT);
    setColour(15);
    outTextXY(40, 70, "Clipped text");
    // The full viewport is restored before the comparison.
    setViewport(0, 0, 639, 479, true);
    EXPECT_TRUE(screenMatchesGolden("gfx_test_card"));
}
