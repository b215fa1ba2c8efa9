// Buttons, the line editor and the value boxes, driven by scripted input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gui/buttons.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

// A last event that changes nothing, so that the code may still poll after the input before it
// (the run ends at an idle poll only once every event has been delivered).
const char* const SETTLE = "wait 20\nrelease left\n";

constexpr int BOX_X = 210, BOX_Y = 150;
const char* const PROMPT = "Number of modules :";

std::vector<uint8_t> screenPixels() {
    return std::vector<uint8_t>(framebufferPixels(),
                                framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
}

// The pixels of a PNG written by a script's "shot"; empty when it was never written.
std::vector<uint8_t> shotPixels(const std::string& path) {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!readRgbPng(path, rgb, width, height)) rgb.clear();
    return rgb;
}

// The screen as it shows `message` in an error box over the current screen.
std::vector<uint8_t> errorBoxShot(const std::string& message) {
    const std::string path = testOutputPath("value_box_expected_error.png");
    std::filesystem::remove(path);
    runScripted("wait 50\nshot " + path + "\nkey 13\n" + SETTLE, [&] { reportError(message); });
    return shotPixels(path);
}

class ValueBoxes : public testing::Test {
protected:
    void SetUp() override { openHeadlessDesktop(); }
    void TearDown() override { clearScript(); }
};

// One typed answer: the keys after the box opened, the result, the value stored (the initial
// sentinel when nothing is stored) and the error message shown, if any.
template <typename T>
struct Answer {
    const char* typed;
    InputResult result;
    T value;
    const char* message;
};

// Runs `ask` with `typed` followed by Enter; when a message is expected it is acknowledged
// after a screenshot, which must show exactly that message over the untouched desktop.
template <typename T>
void checkAnswer(const Answer<T>& a, const std::function<InputResult(T&)>& ask) {
    const std::vector<uint8_t> before = screenPixels();
    const std::string shot = testOutputPath("value_box_error.png");
    std::filesystem::remove(shot);
    std::string script = "wait 10\n";
    if (a.typed[0] != '\0') script += std::string("type ") + a.typed + "\n";
    script += "key 13\n";
    if (a.message != nullptr) script += "wait 50\nshot " + shot + "\nkey 13\n" + SETTLE;
    T value = T(-99);
    InputResult result = CANCELLED;
    const bool waitedAtEnd = runScripted(script, [&] { result = ask(value); });
    EXPECT_FALSE(waitedAtEnd) << a.typed << ": still waiting (an unexpected message box?)";
    EXPECT_EQ(result, a.result) << a.typed;
    EXPECT_EQ(value, a.value) << a.typed;
    EXPECT_EQ(screenPixels(), before) << a.typed << ": the screen was not given back";
    if (a.message != nullptr) {
        const std::vector<uint8_t> shown = shotPixels(shot);
        ASSERT_FALSE(shown.empty()) << a.typed;
        EXPECT_TRUE(shown == errorBoxShot(a.message)) << a.typed << ": not \"" << a.message << '"';
    }
}

TEST_F(ValueBoxes, IntegerInRangeStoresOnlyValuesStrictlyBetweenTheBounds) {
    const Answer<int16_t> answers[] = {
        {"12", ACCEPTED, 12, nullptr},
        {"0", REJECTED, -99, "The value has to be greater than 0"},
        {"10001", REJECTED, -99, "The value has to be less than 10001"},
        {"70000", REJECTED, -99, "The value has to be less than 10001"},
        {"abc", REJECTED, -99, nullptr},
        {"7x", ACCEPTED, 7, nullptr},
        {"-", REJECTED, -99, "The value has to be greater than 0"},  // "-" alone is 0
        {"10000", ACCEPTED, 10000, nullptr},
    };
    for (const auto& a : answers) {
        checkAnswer<int16_t>(a, [](int16_t& v) {
            return askIntInRange(BOX_X, BOX_Y, VALUE_BOX_SCHEME, 0, 10001, v, PROMPT);
        });
    }
}

TEST_F(ValueBoxes, FloatConversionTakesTheLongestNumericPrefix) {
    const Answer<float> answers[] = {
        {"1.5e3", ACCEPTED, 1500.0f, nullptr}, {".5", ACCEPTED, 0.5f, nullptr},
        {"-", ACCEPTED, 0.0f, nullptr},        {"2.5e", ACCEPTED, 2.5f, nullptr},
        {"-3.25x", ACCEPTED, -3.25f, nullptr}, {"abc", REJECTED, -99.0f, nullptr},
        {"+1", REJECTED, -99.0f, nullptr},     {"e5", REJECTED, -99.0f, nullptr},
    };
    for (const auto& a : answers) {
        checkAnswer<float>(
            a, [](float& v) { return askFloat(BOX_X, BOX_Y, VALUE_BOX_SCHEME, v, PROMPT); });
    }
}

TEST_F(ValueBoxes, LongConversionAndTheEightCharacterLimit) {
    const Answer<int32_t> answers[] = {
        {"7x", ACCEPTED, 7, nullptr},
        {"123456789", ACCEPTED, 12345678, nullptr},  // the ninth character is ignored
        {"-42", ACCEPTED, -42, nullptr},
        {".5", REJECTED, -99, nullptr},
        {"", REJECTED, -99, nullptr},
    };
    for (const auto& a : answers) {
        checkAnswer<int32_t>(
            a, [](int32_t& v) { return askLong(BOX_X, BOX_Y, VALUE_BOX_SCHEME, v, PROMPT); });
    }
}

TEST_F(ValueBoxes, FloatInRangeRefusesTheBoundsAndValuesBeyondASingleFloat) {
    const Answer<float> answers[] = {
        {"0.5", ACCEPTED, 0.5f, nullptr},
        {"1", REJECTED, -99.0f, "The value has to be less than 1"},
        {"0", REJECTED, -99.0f, "The value has to be greater than 0"},
        {"1e40", REJECTED, -99.0f, "The value has to be less than 1"},
        {"-1e40", REJECTED, -99.0f, "The value has to be greater than 0"},
    };
    for (const auto& a : answers) {
        checkAnswer<float>(a, [](float& v) {
            return askFloatInRange(BOX_X, BOX_Y, VALUE_BOX_SCHEME, 0.0f, 1.0f, v, PROMPT);
        });
    }
    EXPECT_TRUE(std::isinf(floatOfText("1e40")));
    EXPECT_EQ(floatOfText("3.4028235e38"), 3.4028235e38f);  // the largest float itself
}

TEST_F(ValueBoxes, EditorKeysAndMouseButtons) {
    const struct {
        const char* script;  // after the box opened
        InputResult result;
        int32_t value;
    } cases[] = {
        {"type 12\nkey 8\ntype 3\nkey 13\n", ACCEPTED, 13},     // Backspace removes one
        {"key 8\ntype 5\nkey 13\n", ACCEPTED, 5},               // Backspace on empty: nothing
        {"ext 75\ntype 4\nkey 13\n", ACCEPTED, 4},              // an extended key is skipped
        {"type 4\nkey 9\nkey 13\n", ACCEPTED, 4},               // other control keys too
        {"type 9\nkey 27\n", CANCELLED, -99},                   // Escape
        {"type 9\nclick 20 400\n", ACCEPTED, 9},                // a left click anywhere accepts
        {"type 9\nclick 20 400 right\nkey 13\n", ACCEPTED, 9},  // a right click does nothing
        {"type 9\npress left\nwait 30\npress right\nwait 30\nrelease left\nrelease right\n",
         CANCELLED, -99},  // both buttons cancel
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = screenPixels();
        int32_t value = -99;
        InputResult result = REJECTED;
        EXPECT_FALSE(runScripted(std::string("wait 10\n") + c.script, [&] {
            result = askLong(BOX_X, BOX_Y, VALUE_BOX_SCHEME, value, PROMPT);
        })) << c.script;
        EXPECT_EQ(result, c.result) << c.script;
        EXPECT_EQ(value, c.value) << c.script;
        EXPECT_EQ(screenPixels(), before) << c.script;
    }
}

TEST_F(ValueBoxes, BackspaceErasesByOverdrawing) {
    const std::string one = testOutputPath("editor_one.png");
    const std::string erased = testOutputPath("editor_erased.png");
    runScripted("wait 10\ntype 1\nwait 10\nshot " + one + "\ntype 2\nkey 8\nwait 10\nshot " +
                    erased + "\nkey 27\n",
                [] {
                    int32_t v = 0;
                    askLong(BOX_X, BOX_Y, VALUE_BOX_SCHEME, v, PROMPT);
                });
    const std::vector<uint8_t> a = shotPixels(one), b = shotPixels(erased);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
}

TEST_F(ValueBoxes, EditorRefusesATextLongerThanItsMaximum) {
    std::string text = "toolong";
    InputResult result = ACCEPTED;
    EXPECT_FALSE(runScripted(std::string("wait 10\nkey 13\n") + SETTLE,
                             [&] { result = editLine(100, 100, VALUE_BOX_SCHEME, text, 5); }));
    EXPECT_EQ(result, REJECTED);
    EXPECT_EQ(text, "toolong");
}

TEST_F(ValueBoxes, OpenValueBoxLooksAsLaidOut) {
    runScripted("wait 10\ntype 3\n", [] {
        int16_t v = 0;
        askIntInRange(BOX_X, BOX_Y, VALUE_BOX_SCHEME, 1, 6, v, PROMPT);
    });
    EXPECT_TRUE(screenMatchesGolden("value_box"));
}

TEST(Buttons, SizedToTheCaption) {
    openHeadlessDesktop();
    selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
    const int w = textWidth("Cancel"), h = textHeight("Cancel");
    selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
    setColour(3);
    Rect r = {100, 100, 0, 0};
    drawButton(r, FILE_DIALOG_BUTTON_SCHEME, "Cancel", 5, true);
    EXPECT_EQ(r.x2, 100 + w + 20);
    EXPECT_EQ(r.y2, 100 + h + 10);
    EXPECT_EQ(getPixel(r.x2 + 3, r.y2 + 3), BLACK);  // shadow offset 3
    EXPECT_EQ(getPixel(r.x1, r.y1), WHITE);          // one frame line
    EXPECT_EQ(getPixel(r.x1 + 1, r.y1 + 1), LIGHTBLUE);
    EXPECT_EQ(getTextSettings().size, 4);  // the caller's settings are given back
    EXPECT_EQ(getColour(), 3);
}

}  // namespace
