// Windows, message boxes and the mouse and keyboard primitives, driven by scripted input.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/headless.h"

namespace {

class WindowLayer : public testing::Test {
protected:
    void SetUp() override { openHeadlessDesktop(); }
    void TearDown() override {
        clearScript();
        simulateAllocationFailures(0);
    }
    // The font of message boxes.
    static void selectMessageFont() { selectSmallFont(5, CENTER_TEXT, CENTER_TEXT); }
};

TEST_F(WindowLayer, ContainsIncludesEdgesContainsStrictDoesNot) {
    Rect r = {10, 20, 30, 40};
    const struct {
        int x, y;
        bool inside, strictlyInside;
    } cases[] = {{10, 20, true, false}, {30, 40, true, false}, {20, 40, true, false},
                 {11, 21, true, true},  {29, 39, true, true},  {9, 30, false, false},
                 {20, 41, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(contains(r, c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(containsStrict(r, c.x, c.y), c.strictlyInside) << c.x << "," << c.y;
    }
}

TEST_F(WindowLayer, TwoLineMessageBoxGeometry) {
    selectMessageFont();
    std::string text = "Two";
    while (wrapMessage(text).size() < 2)
        text += " lines";
    MessageBoxLayout layout = layoutMessageBox(text);
    ASSERT_EQ(layout.lines.size(), 2u);
    ASSERT_EQ(layout.linePitch, 13);
    EXPECT_EQ(layout.box.x1, 119);
    EXPECT_EQ(layout.box.y1, 171);
    EXPECT_EQ(layout.box.x2, 519);
    EXPECT_EQ(layout.box.y2, 277);
    EXPECT_EQ(layout.okX, 319);
    EXPECT_EQ(layout.okY, 247);
    EXPECT_EQ(layout.box.y1 + 25, 196);  // centre of the first line; the second at 209

    // Drawn: the shadow reaches (529, 287), the face is red, the text lines are white.
    runScripted("wait 20\nshot " + testOutputPath("two_line_box.png") + "\nkey 13\n",
                [&] { messageBox(ERROR_SCHEME, text, true); });
}

// A string without spaces (or with one space) whose width is exactly `width`, built from the
// letters of the font; empty when the font cannot hit it.
std::string textOfWidth(int width, bool withSpace) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string base = withSpace ? "mmmm " : "";
    while (textWidth(base + "m") < width - 20)
        base += 'm';
    for (char a : letters) {
        for (char b : letters) {
            for (char c : letters) {
                std::string s = base + a + b + c;
                if (textWidth(s) == width) return s;
            }
        }
    }
    return "";
}

TEST_F(WindowLayer, WrappingEdgeAt360Pixels) {
    selectMessageFont();
    std::string w359 = textOfWidth(359, false);
    std::string w360 = textOfWidth(360, false);
    std::string s360 = textOfWidth(360, true);
    ASSERT_FALSE(w359.empty());
    ASSERT_FALSE(w360.empty());
    ASSERT_FALSE(s360.empty());
    EXPECT_EQ(wrapMessage(w359), std::vector<std::string>{w359});
    EXPECT_EQ(wrapMessage(w360), std::vector<std::string>{"There is a too big word in a message."});
    std::vector<std::string> lines = wrapMessage(s360);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + " " + lines[1], s360);
    EXPECT_TRUE(wrapMessage("").empty());
    EXPECT_EQ(layoutMessageBox("").box.y2 - layoutMessageBox("").box.y1, 80);
}

TEST_F(WindowLayer, TooBigWordReplacesTheRestOfTheMessage) {
    selectMessageFont();
    std::string huge(80, 'W');
    std::string fitting = "A short line of words that fits easily";
    std::vector<std::string> lines = wrapMessage(fitting + " " + huge + " and more words after it");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], fitting);
    EXPECT_EQ(lines[1], "There is a too big word in a message.");
    EXPECT_EQ(wrapMessage(huge), std::vector<std::string>{"There is a too big word in a message."});
}

TEST_F(WindowLayer, ReadClickReportsLeftRightAndBoth) {
    EXPECT_EQ(readClick(0), MOUSE_NONE);  // no button down: at once
    const struct {
        const char* script;
        int16_t expected;
    } cases[] = {
        {"wait 30\npress left\nwait 40\nrelease left\n", MOUSE_LEFT},
        {"wait 30\npress right\nwait 40\nrelease right\n", MOUSE_RIGHT},
        {"press left\nwait 40\npress right\nwait 40\nrelease left\nwait 40\nrelease right\n",
         MOUSE_BOTH},
        {"press right\nwait 40\npress left\nwait 40\nrelease right\nwait 40\nrelease left\n",
         MOUSE_BOTH},
    };
    for (const auto& c : cases) {
        int16_t result = -1;
        runScripted(c.script, [&] { result = readClick(1); });
        EXPECT_EQ(result, c.expected) << c.script;
    }
}

TEST_F(WindowLayer, OkButtonIgnoresOtherKeysAndAcceptsEnterEscapeOrAClickInside) {
    const struct {
        const char* script;
        bool returns;
    } cases[] = {
        {"wait 10\ntype x\next 72\nkey 32\n", false},  // other keys: still waiting at the end
        {"wait 10\ntype x\nkey 13\n", true},
        {"wait 10\nkey 27\n", true},
        {"wait 10\next 13\n", false},  // an extended key whose code is 13 is not Enter
        {"key 13\n", false},           // typed before the box: flushed, not an answer
        {"wait 10\nclick 319 247\n", true},
        {"wait 10\nclick 293 247\n", false},  // on the button's edge: not strictly inside
        {"wait 10\nclick 319 247 right\n", false},
    };
    for (const auto& c : cases) {
        bool returned = false;
        runScripted(c.script, [&] {
            waitOkButton(319, 247, ERROR_SCHEME);
            returned = true;
        });
        EXPECT_EQ(returned, c.returns) << c.script;
    }
}

TEST_F(WindowLayer, MessageBoxGivesTheScreenBackAndTheCallersSettings) {
    setColour(3);
    setFillStyle(SOLID_FILL, 5);
    selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
    std::vector<uint8_t> before(framebufferPixels(),
                                framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    int result = -1;
    runScripted("wait 10\nkey 13\n",
                [&] { result = messageBox(ERROR_SCHEME, "Saved and restored.", true); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), framebufferPixels()));
    EXPECT_EQ(getColour(), 3);
    EXPECT_EQ(getFillSettings().colour, 5);
    EXPECT_EQ(getTextSettings().size, 4);
    EXPECT_EQ(getTextSettings().horiz, LEFT_TEXT);
    EXPECT_TRUE(reserveHeld());
}

TEST_F(WindowLayer, BoxTooBigToSaveIsReportedAndNotDrawn) {
    // 640 x 480 needs 6 + 4 * 80 * 480 bytes: far over 64 KiB, save size 0.
    ASSERT_EQ(imageSize(0, 0, 639, 479), 0u);
    SavedArea area;
    bool finished =
        !runScripted("wait 10\nshot " + testOutputPath("too_big_box.png") + "\nkey 13\n", [&] {
            area = drawRaisedBox({0, 0, 629, 469}, BOX_SCHEME, 2, 10, true);
        });
    EXPECT_TRUE(finished);
    EXPECT_EQ(area, nullptr);
    EXPECT_EQ(getPixel(320, 300), DARKGRAY);  // nothing drawn, the error box was given back
}

TEST_F(WindowLayer, ReportErrorNestsOnceThenGivesUp) {
    // The error box cannot save the screen: the nested report shows the memory message, and
    // the original box is abandoned.
    simulateAllocationFailures(1);
    bool returned = !runScripted("wait 10\nkey 13\n", [] { reportError("First message."); });
    EXPECT_TRUE(returned);
    EXPECT_TRUE(reserveHeld());

    // The memory message cannot save either: the third level ends the program.
    simulateAllocationFailures(2);
    int code = -1;
    runScripted("wait 10\nkey 13\n",
                [&] { code = exitCodeOf([] { reportError("First message."); }); });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(graphicsModeOpen());
}

}  // namespace

namespace {

TEST_F(WindowLayer, ErrorBoxOnTheDesktopMatchesItsGolden) {
    // The box waits for its OK when the script ends, so the screen shows it.
    bool waiting = runScripted("wait 10\n", [] {
        reportError(
            "I can't open T02.NDF file. The file may have been moved, or its name typed "
            "wrongly.");
    });
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(screenMatchesGolden("error_box_on_desktop"));
}

}  // namespace
