// The help viewer: the wrapping rule, paging, the page kept between openings, the screen given
// back, and the manual itself.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "panels/help_viewer.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

// Widths are measured in the viewer's font.
class HelpWrap : public testing::Test {
protected:
    // Wrapping widths are measured in the current font, so each test selects the viewer's font
    // here, and TearDown puts back the caller's drawing settings.
    void SetUp() override {
        openHeadlessDesktop();
        saved = saveDrawSettings();
        selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
    }
    void TearDown() override { restoreDrawSettings(saved); }

    // Copies every wrapped line out of helpLines through helpLine, in order.
    static std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (int i = 0; i < helpLines.count; ++i)
            out.emplace_back(helpLine(i));
        return out;
    }
    // A word of exactly `width` pixels (or the empty string when the characters cannot make it).
    static std::string wordOfWidth(int width) {
        // Tries 0, 1, 2 … 'm's and fills the rest with 'i's when it divides evenly. For example,
        // if 'm' were 8 wide and 'i' 2, width 21 leaves an odd rest for every count of 'm', and
        // the result is empty.
        const int narrow = textWidth("i"), wide = textWidth("m");
        for (int wides = 0; wides * wide <= width; ++wides) {
            int rest = width - wides * wide;
            if (rest % narrow == 0)
                return std::string(wides, 'm') + std::string(rest / narrow, 'i');
        }
        return {};
    }
    DrawSettings saved{};
};

TEST_F(HelpWrap, HeadingsParagraphsAndForcedBreaks) {
    wrapHelpTextOf("\\m Title\n\\m \xC4\xC4\xC4\xC4\nfirst line\n\nsecond \\m part\nback\\slash");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Title", "\xC4\xC4\xC4\xC4", "first line", "",
                                                 "second part", "back\\slash"}));
    EXPECT_EQ(helpLines.heading, (std::vector<uint8_t>{1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(helpLines.count, 6);
    EXPECT_EQ(helpTopLine, 0);
}

// The second word is sized so that the first line is exactly 400 + extra pixels wide. With extra 0
// it fits to the pixel; with extra 1 the second word moves down and joins "end".
TEST_F(HelpWrap, LinesFillUpTo400PixelsAndNoFurther) {
    const int space = textWidth(" ");
    const std::string first = "word";
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        const std::string second = wordOfWidth(400 - textWidth(first) - space + extra);
        ASSERT_FALSE(second.empty());
        wrapHelpTextOf(first + " " + second + " end");
        if (extra == 0) {
            EXPECT_EQ(lines(), (std::vector<std::string>{first + " " + second, "end"}));
            EXPECT_EQ(textWidth(lines()[0]), 400);
        } else {
            EXPECT_EQ(lines(), (std::vector<std::string>{first, second + " end"}));
        }
    }
}

// Sixty numbered words, with " S-cells" after every seventh. Each line must fit, must be full (its
// next word would overflow it), and rejoining the lines with single spaces must give back the
// paragraph exactly.
TEST_F(HelpWrap, ParagraphBreaksIntoLinesThatFitAndLoseNothing) {
    std::string paragraph;
    for (int i = 0; i < 60; ++i)
        paragraph += "neocognitron" + std::to_string(i) + (i % 7 == 0 ? " S-cells" : "") + " ";
    // Drops the trailing space the loop leaves.
    paragraph.pop_back();
    wrapHelpTextOf(paragraph);
    ASSERT_GT(helpLines.count, 3);
    std::string joined;
    for (int i = 0; i < helpLines.count; ++i) {
        const std::string line(helpLine(i));
        EXPECT_LE(textWidth(line), HELP_WRAP_WIDTH) << i;
        if (i + 1 < helpLines.count) {
            const std::string next(helpLine(i + 1));
            // The next line's first word, or the whole line when it has no space.
            const std::string nextWord = next.substr(0, next.find(' '));
            EXPECT_GT(textWidth(line + " " + nextWord), HELP_WRAP_WIDTH) << "line " << i;
        }
        joined += (i ? " " : "") + line;
    }
    EXPECT_EQ(joined, paragraph);
}

// A 200-character word is cut into pieces that each fit. Every piece but the last is full, since
// one more 'm' would overflow. The pieces join back into the word, and "a" and "b" stay on lines
// of their own.
TEST_F(HelpWrap, AWordWiderThanALineIsBrokenWhereItStopsFitting) {
    const std::string word(200, 'm');
    wrapHelpTextOf("a " + word + "\nb");
    const std::vector<std::string> got = lines();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got.front(), "a");
    EXPECT_EQ(got.back(), "b");
    std::string rebuilt;
    for (size_t i = 1; i + 1 < got.size(); ++i) {
        EXPECT_LE(textWidth(got[i]), HELP_WRAP_WIDTH) << i;
        // The last piece may be short, so it is left out of the fullness check.
        if (i + 2 < got.size()) {
            EXPECT_GT(textWidth(got[i] + "m"), HELP_WRAP_WIDTH) << i;
        }
        rebuilt += got[i];
    }
    EXPECT_EQ(rebuilt, word);
}

// The viewer, driven by clicks on its buttons.
class HelpViewer : public testing::Test {
protected:
    void SetUp() override { openHeadlessDesktop(); }

    // Wraps `count` numbered lines.
    static void wrapLines(int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "line " + std::to_string(i) + "\n";
        wrapHelpTextOf(text);
    }
    // Opens the viewer, clicks the given buttons ('u' UP, 'd' DOWN, 'b' UP's border), then EXIT.
    static void view(const std::string& clicks) {
        // Clicks at y 357: x 196 for UP, 289 for DOWN, 186 for UP's border, and 382 for EXIT.
        // runScripted returns false when the viewer has returned before the script ran out.
        std::string script;
        for (char c : clicks) {
            int x = c == 'u' ? 196 : c == 'd' ? 289 : 186;
            script += "wait 30\nclick " + std::to_string(x) + " 357\n";
        }
        script += "wait 30\nclick 382 357\n";
        EXPECT_FALSE(runScripted(script, showHelp)) << "the viewer did not close on EXIT";
    }
    // The pixels of the first line's band of the text area.
    static std::vector<uint8_t> firstRow() {
        // Reads the band x 104–299, y 112–127, where the first shown line is drawn.
        std::vector<uint8_t> band;
        for (int y = 112; y < 128; ++y)
            for (int x = 104; x < 300; ++x)
                band.push_back(static_cast<uint8_t>(getPixel(x, y)));
        return band;
    }
};

// Pages are 17 lines, and top stays on a multiple of 17 below the line count. 40 lines stop at 34,
// 18 at 17 and 17 at 0. 323 lines stop at 306, since 323 is not below 323, while 324 reach 323. A
// click on UP's border moves nothing.
TEST_F(HelpViewer, PagingStopsAtTheFirstAndLastPages) {
    const struct {
        int lines;
        std::string clicks;
        int top;
    } cases[] = {
        {40, "", 0},
        {40, "d", 0},
        {40, "u", 17},
        {40, "uu", 34},
        {40, "uuu", 34},
        {40, "uud", 17},
        {40, "b", 0},
        {17, "u", 0},
        {18, "u", 17},
        {323, std::string(30, 'u'), 306},
        {324, std::string(30, 'u'), 323},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, clicks " + c.clicks);
        wrapLines(c.lines);
        view(c.clicks);
        EXPECT_EQ(helpTopLine, c.top);
    }
}

// The keys and the wheel page as the buttons do: PgDn, Down and a notch towards the user the next
// page, PgUp, Up and a notch away the previous one, each stopping at the ends; Escape leaves; a
// key the viewer has no use for does nothing.
TEST_F(HelpViewer, KeysAndTheWheelPageToo) {
    const struct {
        const char* input;
        int top;
    } cases[] = {
        {"ext 81\n", 17},
        {"ext 81\next 81\next 81\n", 34},
        {"ext 80\next 73\n", 0},
        {"ext 81\next 81\next 72\n", 17},
        {"wheel -2\n", 34},
        {"wheel -1\nwait 10\nwheel 1\n", 0},
        {"type x\nkey 13\next 59\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        wrapLines(40);
        // Each script ends with key 27, which must close the viewer, so helpTopLine is read after
        // showHelp has returned.
        const std::string script = std::string("wait 30\n") + c.input + "wait 30\nkey 27\n";
        EXPECT_FALSE(runScripted(script, showHelp)) << "Escape did not close the viewer";
        EXPECT_EQ(helpTopLine, c.top);
    }
}

TEST_F(HelpViewer, ScreenAndSettingsComeBackAndThePageIsKept) {
    wrapLines(40);
    setColour(LIGHTRED);
    setFillStyle(SOLID_FILL, GREEN);
    selectSmallFont(6, RIGHT_TEXT, BOTTOM_TEXT);
    // Records the cursor's state, which the viewer must give back as it found it.
    const bool cursorShown = mouseDriverCursorVisible();
    const std::vector<uint8_t> before(framebufferPixels(),
                                      framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    view("u");
    EXPECT_EQ(std::memcmp(before.data(), framebufferPixels(), before.size()), 0);
    EXPECT_EQ(getColour(), LIGHTRED);
    EXPECT_EQ(getFillSettings().colour, GREEN);
    EXPECT_EQ(getTextSettings().size, 6);
    EXPECT_EQ(getTextSettings().horiz, RIGHT_TEXT);
    EXPECT_EQ(mouseDriverCursorVisible(), cursorShown);
    // Reopened, it shows the second page: its first row is "line 17".
    EXPECT_EQ(helpTopLine, 17);
    // True because the reopened viewer is still open after the wait. No rewrap happens, so it
    // shows the kept page.
    EXPECT_TRUE(runScripted("wait 30\n", showHelp));
    const std::vector<uint8_t> shown = firstRow();
    // Redraws the first line as the viewer would, on a cleared text area, so the two bands can be
    // compared pixel for pixel.
    fillRect(HELP_TEXT_AREA, LIGHTBLUE);
    selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
    drawEmbossedText(112, 115, WHITE, BLACK, "line 17");
    EXPECT_EQ(shown, firstRow());
}

// The built-in manual is wrapped, and each line is measured in the viewer's font, with the
// caller's settings saved and restored around the check.
TEST_F(HelpViewer, TheManualWrapsIntoWholePagesThatFit) {
    wrapHelpText();
    DrawSettings saved = saveDrawSettings();
    selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
    for (int i = 0; i < helpLines.count; ++i)
        EXPECT_LE(textWidth(helpLine(i)), HELP_WRAP_WIDTH) << i;
    restoreDrawSettings(saved);
    EXPECT_EQ(helpLine(0), "Welcome in Dorv Explorer Version 1.0");
    EXPECT_EQ(helpLines.heading[0], 1);
    const char* headings[] = {"MAIN MENU",
                              "EXPLORER PANEL",
                              "'NET INPUT' AND 'IDENTIFY AS' WINDOWS",
                              "NEOCOGNITRON NEURAL NET WINDOW",
                              "STRUCTURE WINDOW",
                              "TESTER PANEL"};
    for (const char* heading : headings) {
        SCOPED_TRACE(heading);
        int found = -1;
        // Finds the first heading line equal to the title. The line under it must also be a
        // heading, made only of the 0xC4 byte, and longer than the title.
        for (int i = 0; i < helpLines.count && found < 0; ++i)
            if (helpLines.heading[i] && helpLine(i) == heading) found = i;
        ASSERT_GE(found, 0);
        ASSERT_LT(found + 1, helpLines.count);
        const std::string_view rule = helpLine(found + 1);
        EXPECT_EQ(helpLines.heading[found + 1], 1);
        EXPECT_EQ(rule.find_first_not_of('\xC4'), std::string_view::npos);
        EXPECT_GT(rule.size(), std::strlen(heading));
    }
    // Prints the line count and the pages rounded up: for example, 40 lines at 17 a page give 3
    // pages.
    std::printf("[ manual ] %d lines, %d pages\n", helpLines.count,
                (helpLines.count + HELP_PAGE_LINES - 1) / HELP_PAGE_LINES);
}

// Opens the viewer on the wrapped manual and compares the whole screen with its stored image.
TEST_F(HelpViewer, FirstPageOfTheManual) {
    wrapHelpText();
    runScripted("wait 30\n", showHelp);
    EXPECT_TRUE(screenMatchesGolden("help_first_page"));
}

}  // namespace
