// The text screens: cells, writing with line ends, wrapping and scrolling, rendering with the
// console fonts, the way back to graphics, and the code page 437 map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/textscreen.h"
#include "support/golden.h"

namespace {

// Every test starts from a newly opened graphics surface in 25-row text mode. TearDown leaves text
// mode first, but only if a test has not already left it.
class TextScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (graphicsModeOpen()) closeGraphicsMode();
        ASSERT_EQ(openGraphicsMode(), 0);
        enterTextMode(25);
    }
    void TearDown() override {
        if (textModeActive()) leaveTextMode();
        closeGraphicsMode();
    }
};

// The characters of one row, trailing blanks removed.
std::string rowText(int row) {
    std::string text;
    for (int column = 0; column < TEXT_COLUMNS; ++column)
        text += static_cast<char>(textGetCell(row, column).character);
    // If the row is all blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // result is an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

// Entering text mode again discards the earlier text and brings the cursor home, and the new blank
// cells carry attribute 0x07.
TEST_F(TextScreenTest, EnteringGivesABlankScreenOfTheAskedRows) {
    textWrite("old", 0x1F);
    enterTextMode(50);
    EXPECT_TRUE(textModeActive());
    EXPECT_EQ(textRows(), 50);
    EXPECT_EQ(textGetCell(49, 79).character, ' ');
    EXPECT_EQ(textGetCell(0, 0).character, ' ');
    EXPECT_EQ(textGetCell(0, 0).attribute, 0x07);
    EXPECT_EQ(textCursorRow(), 0);
    EXPECT_EQ(textCursorColumn(), 0);
}

TEST_F(TextScreenTest, WritingHandlesLineEndsAndWrapsAtColumn80) {
    // The newline starts the next row at column 0. The carriage return goes back to column 0, so
    // "S" overwrites the "s" of "second".
    textWrite("first\nsecond\rS", 0x1E);
    EXPECT_EQ(rowText(0), "first");
    EXPECT_EQ(rowText(1), "Second");
    EXPECT_EQ(textGetCell(1, 0).attribute, 0x1E);
    EXPECT_EQ(textCursorRow(), 1);
    EXPECT_EQ(textCursorColumn(), 1);

    textSetCursor(3, 78);
    // "ab" fills columns 78 and 79, and "cd" wraps to the start of row 4.
    textWrite("abcd", 0x07);
    EXPECT_EQ(rowText(3).substr(78), "ab");
    EXPECT_EQ(rowText(4), "cd");
    EXPECT_EQ(textCursorRow(), 4);
    EXPECT_EQ(textCursorColumn(), 2);
}

TEST_F(TextScreenTest, WritingPastTheLastRowScrollsUp) {
    for (int row = 0; row < 25; ++row) {
        textSetCursor(row, 0);
        textWrite(std::to_string(row), 0x07);
    }
    textSetCursor(24, 5);
    // The newline from the last row scrolls everything up by one, losing row 0 ("0"). The new
    // bottom row takes attribute 0x4F in every cell, blanks included.
    textWrite("\nnew", 0x4F);
    EXPECT_EQ(rowText(0), "1");
    EXPECT_EQ(rowText(23), "24");
    EXPECT_EQ(rowText(24), "new");
    EXPECT_EQ(textGetCell(24, 10).attribute, 0x4F);  // the new line takes the written attribute
    EXPECT_EQ(textCursorRow(), 24);

    textSetCursor(24, 79);
    textWrite("X", 0x07);  // the last cell: wraps and scrolls at once
    // Here "new" plus 76 blanks puts X in column 79, and the scroll moves that row up to row 23.
    EXPECT_EQ(rowText(23), "new" + std::string(76, ' ') + "X");
    EXPECT_EQ(textCursorRow(), 24);
    EXPECT_EQ(textCursorColumn(), 0);
}

TEST_F(TextScreenTest, CellsOutsideTheScreenAreIgnored) {
    // Rows outside 0 to 24 and columns outside 0 to 79 are dropped, and an out-of-range read
    // returns a blank.
    textPutCell(25, 0, 'A', 0x07);
    textPutCell(0, 80, 'A', 0x07);
    textPutCell(-1, 0, 'A', 0x07);
    EXPECT_EQ(textGetCell(25, 0).character, ' ');
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(rowText(row), "");
}

TEST_F(TextScreenTest, RenderingDrawsTheGlyphInForegroundOverBackground) {
    // Hiding the cursor keeps it from drawing over the checked cells.
    textShowCursor(false);
    // The high nibble of 0xC1 is the background (12) and the low nibble the foreground (1). Cell
    // 1,2 starts at pixel 16,16 in 8-by-16 cells.
    textPutCell(1, 2, 'A', 0xC1);  // blue on light red
    std::vector<uint8_t> pixels(SCREEN_WIDTH * 400);
    EXPECT_EQ(renderTextScreen(pixels.data(), static_cast<int>(pixels.size())), 400);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool ink = CONSOLE_FONT_16['A'][y] & (0x80 >> x);
            EXPECT_EQ(pixels[(16 + y) * SCREEN_WIDTH + 16 + x], ink ? 1 : 12);
        }
    // A buffer even one byte short of 400 full lines gets nothing and a return of 0.
    EXPECT_EQ(renderTextScreen(pixels.data(), SCREEN_WIDTH * 400 - 1), 0);

    enterTextMode(50);
    // The 50-row screen renders into the same 400 pixel lines.
    EXPECT_EQ(renderTextScreen(pixels.data(), static_cast<int>(pixels.size())), 400);
}

TEST_F(TextScreenTest, LeavingClearsTheGraphicsSurfaceToTheBackground) {
    leaveTextMode();
    setFillStyle(SOLID_FILL, 4);
    bar(0, 0, 639, 479);
    setBackgroundColour(2);
    // The surface still holds colour 4 here, so the all-2 count below shows that leaving text mode
    // repainted it.
    enterTextMode(25);
    // The dirty flag is cleared just before leaving, so the check below shows that leaving marks
    // the frame for redrawing.
    clearFramebufferDirty();
    leaveTextMode();
    EXPECT_FALSE(textModeActive());
    EXPECT_TRUE(framebufferDirty());
    const uint8_t* pixels = framebufferPixels();
    EXPECT_EQ(std::count(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT, 2),
              SCREEN_WIDTH * SCREEN_HEIGHT);
}

TEST(Cp437, MapsTheIbmPcCharacterSet) {
    struct Case {
        uint8_t code;
        char32_t unicode;
    };
    const Case cases[] = {{0x01, U'\u263A'}, {0x0A, U'\u25D9'}, {0x1F, U'\u25BC'},
                          {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
                          {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
                          {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
                          {0xF9, U'\u2219'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
        EXPECT_EQ(unicodeToCp437(c.unicode), c.code) << "code " << int(c.code);
    }
    // Code 0 is left out of the round trip because 0 is also what a character outside the set maps
    // to.
    for (int code = 1; code < 256; ++code)
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code))), code);
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), 0);  // the euro sign is not in the set
    EXPECT_EQ(cp437ToUtf8("\x01"
                          "A\xC9\xCD\xBB\x9C"),
              "\u263A"
              "A\u2554\u2550\u2557\u00A3");
    // A zero byte comes out as a space.
    EXPECT_EQ(cp437ToUtf8(std::string("a\0b", 3)), "a b");
}

// A DOS-style screen: a boxed banner, colours, code page 437 characters, the cursor.
TEST_F(TextScreenTest, TextScreenMatchesItsGolden) {
    textClear(0x1F);
    // The corner, 78 lines and corner fill row 0 exactly, so the text that follows wraps to row 1.
    // Writing at column 79 of row 1 wraps the lower border onto row 2.
    textWrite("\xC9", 0x1E);
    textWrite(std::string(78, '\xCD'), 0x1E);
    textWrite("\xBB\xBA Dorv Explorer text screen", 0x1E);
    textSetCursor(1, 79);
    textWrite("\xBA\xC8", 0x1E);
    textWrite(std::string(78, '\xCD'), 0x1E);
    textWrite("\xBC", 0x1E);
    for (int colour = 0; colour < 16; ++colour) {
        textSetCursor(4 + colour, 2);
        // Each row uses its own foreground on background 1, then the second part uses white on its
        // own background.
        textWrite("Colour " + std::to_string(colour) + "  \xB0\xB1\xB2\xDB", colour | 0x10);
        textSetCursor(4 + colour, 30);
        textWrite(" on background ", static_cast<uint8_t>(colour << 4 | 0x0F));
    }
    textSetCursor(21, 0);
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c == '\n' || c == '\r' ? '.' : c);
    for (char& ch : all)
        if (ch == '\b' || ch == '\t' || ch == '\a') ch = '.';
    textWrite(all, 0x17);
    textWrite("C:\\>", 0x07);
    EXPECT_TRUE(textScreenMatchesGolden("text_screen_25"));

    enterTextMode(50);
    for (int row = 0; row < 50; ++row)
        textWrite("Row " + std::to_string(row) + " of the 80 x 50 listing screen\n",
                  static_cast<uint8_t>(row % 2 ? 0x07 : 0x0E));
    EXPECT_TRUE(textScreenMatchesGolden("text_screen_50"));
}
